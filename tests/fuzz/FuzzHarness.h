// The checks that the fuzz targets make on every input, shared with the
// regression test that replays saved inputs in the normal test suite. Each
// returns an empty string when the input passed, or what went wrong.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/ByteRoom.h"
#include "base/KernelLevel.h"
#include "engine/DataChecker.h"
#include "input/CheckRun.h"
#include "input/VolumeNames.h"
#include "support/ByteSum.h"
#include "support/CheckerAccess.h"
#include "support/KernelLevels.h"

namespace lorvik::fuzz {

// "Today" is fixed so that a run does not depend on the day it runs.
inline const FixedDateClock& FuzzClock() {
    static const FixedDateClock clock({2025, 1, 15});
    return clock;
}

// Answers every box with its first button but one: questions get "No", so
// that nothing waits; with a dialog, the cancel button is never pressed.
class SilentServices : public NoDialogServices {
public:
    explicit SilentServices(bool dialog, bool interactive = true)
        : m_dialog(dialog), m_interactive(interactive) {}
    MsgAnswer MessageBox(MsgKind kind, std::string_view, MsgIcon) override {
        return kind == MsgKind::InsertMedium ? MsgAnswer::Ok : UnansweredAnswer(kind);
    }
    // A dialog that nobody touches: it shows the progress, and its cancel
    // button is never pressed.
    bool HasDialog() const override { return m_dialog; }
    bool IsInteractive() const override { return m_interactive; }

private:
    bool m_dialog;
    bool m_interactive;
};

// Every fault a rule reports must mark bytes inside the line it names, also
// the faults beyond the seventh, for which no excerpt is built and a bad
// range would otherwise pass unnoticed. A rule marks nothing only where the
// line is empty (no line left to read), so such a fault stands at column 0.
class RangeObserver : public FaultObserver {
public:
    void OnFault(Fault&& fault) override {
        m_faults.push_back(fault);
        if (!m_problem.empty()) return;
        const std::size_t end = static_cast<std::size_t>(fault.column) + static_cast<std::size_t>(fault.count);
        const bool inside = fault.count > 0 ? fault.column >= 0 && end <= fault.lineBytes.size()
                                             : fault.count == 0 && fault.column == 0;
        if (!inside) {
            m_problem = std::string("rule ") + std::string(InfoOf(fault.rule).code) + " marks column " +
                           std::to_string(fault.column) + " count " + std::to_string(fault.count) +
                           " in a line of " + std::to_string(fault.lineBytes.size()) + " bytes";
        }
    }
    const std::string& Problem() const { return m_problem; }
    const std::vector<Fault>& Faults() const { return m_faults; }

private:
    std::string m_problem;
    std::vector<Fault> m_faults;  // every fault reported, in order
};

using test::ByteSum;

// What must hold of every protocol of a run that reached its end.
inline std::string ProblemOfProtocol(const CDataChecker& checker, const std::string& protocol) {
    if (protocol.rfind("Verze kontr. programu:    ", 0) != 0) return "protocol does not begin with the version line";
    if (checker.Errors().size() > static_cast<std::size_t>(CDataChecker::kMaxErrors)) return "more than seven errors kept";
    const bool errorForm = protocol.find("Opravte si prvn") != std::string::npos;
    if (errorForm != !checker.Errors().empty()) return "error form and error list disagree";
    if (!errorForm && protocol.find("\r\nCelkem ") == std::string::npos) return "no recapitulation without errors";
    if (protocol != checker.GetProtocol()) return "a second GetProtocol gives another text";
    // Text with CR LF line ends: no byte of the data reaches it raw, so no
    // control byte but CR and LF, and these only as pairs.
    for (std::size_t i = 0; i < protocol.size(); ++i) {
        const auto c = static_cast<unsigned char>(protocol[i]);
        if (c == '\r' && (i + 1 == protocol.size() || protocol[i + 1] != '\n')) return "CR without LF at " + std::to_string(i);
        if (c == '\n' && (i == 0 || protocol[i - 1] != '\r')) return "LF without CR at " + std::to_string(i);
        if (c < 0x20 && c != '\r' && c != '\n') return "control byte " + std::to_string(c) + " at " + std::to_string(i);
    }
    // The run reads forward, so the errors come in the order of their lines.
    for (std::size_t i = 1; i < checker.Errors().size(); ++i) {
        if (checker.Errors()[i].nLine < checker.Errors()[i - 1].nLine) return "errors out of line order";
    }
    return {};
}

// The whole check over arbitrary bytes taken as the assembled data: it must
// reach its end with a protocol and report only ranges inside their lines;
// every path of the check, with and without a dialog, and the stretches with
// each kernel level this processor has, must give the same protocol and the
// same faults as the plain rule-by-rule reference. The bytes lie against an
// inaccessible page, as every window, block and line room of the run does,
// so that a read past them stops the run where a sanitizer would not see it
// (a gather, or a load that lands in other mapped memory).
inline std::string CheckBytes(std::string_view bytes) {
    const ScopedGuardPages guard;
    struct Pass {
        std::string name;
        CheckPath path;
        bool dialog;
        KernelLevel level;
    };
    static const std::vector<Pass> kPasses = [] {
        const KernelLevel best = BestKernelLevel();
        std::vector<Pass> passes = {
            {"rule by rule", CheckPath::RuleByRule, false, best},
            {"one pass", CheckPath::OnePass, false, best},
            {"stretches with a dialog", CheckPath::Stretches, true, best},
        };
        for (KernelLevel level : AvailableKernelLevels()) {
            passes.push_back({"stretches, " + std::string(KernelLevelName(level)), CheckPath::Stretches, false, level});
        }
        return passes;
    }();
    try {
        std::string reference;
        std::vector<Fault> referenceFaults;
        for (const Pass& pass : kPasses) {
            const test::ScopedKernelLevel level(pass.level);
            SilentServices ui(pass.dialog);
            RangeObserver observer;
            CDataChecker checker(FuzzClock());
            checker.SetCheckPath(pass.path);
            checker.SetFaultObserver(&observer);
            const int result = CodeOf(checker.RunOnData(std::string(bytes), "12345678.01A", ByteSum(bytes), ui));
            if (result != 0) return pass.name + ": run ended with " + std::to_string(result);
            if (!observer.Problem().empty()) return observer.Problem();
            const std::string protocol = checker.GetProtocol();
            if (std::string problem = ProblemOfProtocol(checker, protocol); !problem.empty()) return problem;
            if (ui.WaitCursorCount() != 0) return "busy cursor left on";
            if (pass.path == CheckPath::RuleByRule) {
                reference = protocol;
                referenceFaults = observer.Faults();
                continue;
            }
            if (protocol != reference) return pass.name + " changes the protocol";
            if (observer.Faults() != referenceFaults) return pass.name + " changes the faults";
        }
    } catch (const std::exception& e) {
        return std::string("exception: ") + e.what();
    }
    return {};
}

// The input of the volume target: one byte for the number of volumes (1 to
// 4), three 16-bit little-endian cut values, then the data. Cut v is taken
// modulo the data size plus one; the cuts are sorted, so volumes may be
// empty.
inline constexpr std::size_t kVolumeHeader = 7;

struct VolumeInput {
    std::vector<std::string> volumes;
};

inline VolumeInput SplitVolumeInput(const std::uint8_t* data, std::size_t size) {
    VolumeInput input;
    if (size < kVolumeHeader) return input;
    const std::size_t volumeCount = 1 + data[0] % 4;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + kVolumeHeader, size - kVolumeHeader);
    std::vector<std::size_t> cuts;
    for (std::size_t v = 0; v + 1 < volumeCount; ++v) {
        const std::size_t value = data[1 + 2 * v] | (static_cast<std::size_t>(data[2 + 2 * v]) << 8);
        cuts.push_back(value % (bytes.size() + 1));
    }
    std::sort(cuts.begin(), cuts.end());
    std::size_t pos = 0;
    for (std::size_t cut : cuts) {
        input.volumes.emplace_back(bytes.substr(pos, cut - pos));
        pos = cut;
    }
    input.volumes.emplace_back(bytes.substr(pos));
    return input;
}

// The opposite: the input that splits bytes at the given cuts (at most 3).
inline std::string MakeVolumeInput(std::string_view bytes, const std::vector<std::size_t>& cuts) {
    std::string input(kVolumeHeader, '\0');
    input[0] = static_cast<char>(cuts.size());
    for (std::size_t v = 0; v < cuts.size() && v < 3; ++v) {
        input[1 + 2 * v] = static_cast<char>(cuts[v] & 0xFF);
        input[2 + 2 * v] = static_cast<char>((cuts[v] >> 8) & 0xFF);
    }
    input.append(bytes);
    return input;
}

inline bool WriteWhole(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        ok = n > 0;
        if (ok) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ::close(fd) == 0 && ok;
}

// The volumes written as 12345678.01A, .01B, ... into folder and checked
// through the real input assembly with nobody to ask, so a next volume is
// read exactly when the joined data is not yet complete and the volume
// exists. With each kernel level, the result must equal the check of those
// bytes from memory, line by line (the joining hands stretches of sound
// records to the check), and the temporary file (made in tempFolder, which
// must be TMPDIR) must be gone with the checker. Every room of the data lies
// against a guard page.
inline std::string CheckVolumes(const VolumeInput& input, const std::string& folder, const std::string& tempFolder) {
    if (input.volumes.empty()) return {};
    const ScopedGuardPages guard;
    std::string problem;
    std::string path = folder + "/12345678.01A";
    std::vector<std::string> paths;
    for (const std::string& volume : input.volumes) {
        if (!WriteWhole(path, volume)) return "cannot write " + path;
        paths.push_back(path);
        path = NextVolumePath(path);
    }
    ::unlink(path.c_str());  // no stale volume after the last one

    // The volumes that the end test lets through, joined as the assembly does.
    std::string joined;
    for (const std::string& volume : input.volumes) {
        joined += volume;
        if (joined.size() >= kEndTestBytes &&
            EndsWithTrailer(std::string_view(joined).substr(joined.size() - kEndTestBytes))) {
            break;
        }
    }

    try {
        SilentServices ui(false, false);
        // The reference reads and judges every line alone.
        CDataChecker fromMemory(FuzzClock());
        fromMemory.SetCheckPath(CheckPath::RuleByRule);
        fromMemory.RunOnData(joined, joined.empty() ? "" : "12345678.01A", ByteSum(joined), ui);
        const std::string expected = fromMemory.GetProtocol();

        // The volumes joined and checked with each kernel level.
        for (const KernelLevel level : AvailableKernelLevels()) {
            const test::ScopedKernelLevel scoped(level);
            const std::string where = std::string(" (") + std::string(KernelLevelName(level)) + ")";
            std::string fromFiles;
            {
                CDataChecker checker(FuzzClock());
                const int result = CodeOf(lorvik::Run(checker, paths.front(), ui));
                if (result != 0) problem = "run over the volumes ended with " + std::to_string(result) + where;
                fromFiles = checker.GetProtocol();
            }
            std::error_code ec;
            if (problem.empty() && !std::filesystem::is_empty(tempFolder, ec))
                problem = "temporary file left behind" + where;
            if (problem.empty() && fromFiles != expected) problem = "volumes and memory give other protocols" + where;
            if (!problem.empty()) break;
        }
    } catch (const std::exception& e) {
        problem = std::string("exception: ") + e.what();
    }
    for (const std::string& p : paths) ::unlink(p.c_str());
    return problem;
}

}  // namespace lorvik::fuzz
