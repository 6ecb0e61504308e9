#include "cli/FileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "base/ByteSum.h"
#include "base/FileDescriptor.h"
#include "base/InputFailure.h"
#include "base/SystemCalls.h"
#include "base/SystemError.h"
#include "engine/DataChecker.h"
#include "engine/Fixes.h"
#include "cli/UnattendedCheck.h"
#include "engine/UiServices.h"
#include "input/CheckRun.h"
#include "input/VolumeNames.h"

namespace lorvik::cli {

namespace {

// The services of a check that nobody watches: nothing is asked, so the
// input assembly takes a further volume when it exists and otherwise checks
// the data as it stands; every notice is kept to be reported with the file.
class CollectingServices : public NoDialogServices {
public:
    MsgAnswer MessageBox(MsgKind kind, std::string_view text, MsgIcon) override {
        m_boxes.emplace_back(text);
        return UnansweredAnswer(kind);  // start nothing nobody asked for
    }
    bool IsInteractive() const override { return false; }

    std::vector<std::string> TakeBoxes() { return std::move(m_boxes); }

private:
    std::vector<std::string> m_boxes;
};

// Counts every fault and keeps the first most of them (all when most < 0).
// Of the faults beyond those, the fixes they offer are kept when a
// corrected copy is to be made: the copy mends the whole file.
class FaultCollector : public FaultObserver {
public:
    FaultCollector(std::int64_t most, bool keepFixes) : m_max(most), m_keepFixes(keepFixes) {}

    void OnFault(Fault&& fault) override {
        ++m_count;
        if (m_max < 0 || static_cast<std::int64_t>(m_faults.size()) < m_max) {
            m_faults.push_back(std::move(fault));
        } else if (m_keepFixes && fault.explanation && fault.explanation->fix) {
            Fault fixOnly;
            fixOnly.rule = fault.rule;
            fixOnly.line = fault.line;
            fixOnly.column = fault.column;
            fixOnly.explanation.emplace();
            fixOnly.explanation->fix = std::move(fault.explanation->fix);
            m_fixesBeyond.push_back(std::move(fixOnly));
        }
    }

    std::int64_t Count() const { return m_count; }
    std::deque<Fault> TakeFaults() { return std::move(m_faults); }
    std::vector<Fault> TakeFixesBeyond() { return std::move(m_fixesBeyond); }

private:
    std::int64_t m_max;
    bool m_keepFixes;
    std::int64_t m_count = 0;
    std::deque<Fault> m_faults;
    std::vector<Fault> m_fixesBeyond;
};

constexpr std::size_t kReadBlock = 1 << 20;

// A volume opened for reading, or none where no regular file is: the same
// test the joining makes before it takes a further volume.
FileDescriptor OpenRegular(const std::string& path) {
    try {
        FileDescriptor volume = FileDescriptor::Open(path, O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (System().Stat(volume.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
        return volume;
    } catch (const InputFailure&) {
        return {};
    }
}

// Reads the data at path once more, volume after volume as the joining took
// them without a dialog: the next volume while the data read so far does
// not end with a whole trailer and that volume exists. Each block goes to
// feed; the volumes are returned with their sizes.
std::vector<Volume> ReadVolumesAgain(const std::string& path, const std::function<void(std::string_view)>& feed) {
    std::vector<Volume> volumes;
    std::string buffer(kReadBlock, '\0');
    std::string tail;  // the last bytes read, for the end test
    std::string current = path;
    FileDescriptor volume = FileDescriptor::Open(current, O_RDONLY | O_CLOEXEC);
    for (;;) {
        Volume read{current, 0};
        for (;;) {
            const std::size_t got = volume.ReadSome(buffer.data(), buffer.size());
            if (got == 0) break;
            const std::string_view block(buffer.data(), got);
            feed(block);
            read.size += static_cast<std::int64_t>(got);
            tail += block.substr(block.size() - std::min(block.size(), kEndTestBytes));
            if (tail.size() > kEndTestBytes) tail.erase(0, tail.size() - kEndTestBytes);
        }
        volumes.push_back(std::move(read));
        if (tail.size() == kEndTestBytes && EndsWithTrailer(tail)) break;
        current = NextVolumePath(current);
        volume = OpenRegular(current);
        if (!volume.IsOpen()) break;
    }
    return volumes;
}

std::string ReadWhole(const std::string& path) {
    const FileDescriptor volume = FileDescriptor::Open(path, O_RDONLY | O_CLOEXEC);
    std::string bytes;
    std::string buffer(kReadBlock, '\0');
    while (const std::size_t got = volume.ReadSome(buffer.data(), buffer.size())) bytes.append(buffer.data(), got);
    return bytes;
}

// Writes the corrected copy of the checked volumes into settings.fixedDir
// and checks it again.
FixedCopy MakeFixedCopy(const std::vector<Volume>& volumes, const std::vector<ByteEdit>& edits,
                        const std::vector<DataConversion>& conversions, const CheckSettings& settings) {
    FixedCopy copy;
    copy.edits = static_cast<std::int64_t>(edits.size());
    if ((edits.empty() && conversions.empty()) || volumes.empty()) return copy;
    std::int64_t start = 0;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const Volume& volume = volumes[i];
        const std::string target = FixedPathFor(settings.fixedDir, volume.path);
        try {
            const std::string bytes = ReadWhole(volume.path);
            if (static_cast<std::int64_t>(bytes.size()) != volume.size) {
                copy.result = kErrorSharingViolation;  // changed since it was checked
            } else {
                const std::vector<ByteEdit> inside = EditsOfVolume(edits, start, volume.size, i + 1 == volumes.size());
                // Line ends and code pages are converted in every volume alike.
                copy.result = WriteNewFile(target, FixedData(bytes, inside, conversions));
            }
        } catch (...) {
            copy.result = ErrorNumberOfCurrentException();
        }
        if (copy.result != kErrorSuccess) {
            // No half copy stays: the volumes written so far go again.
            for (const std::string& written : copy.paths) System().Unlink(written.c_str());
            copy.paths.clear();
            return copy;
        }
        copy.paths.push_back(target);
        start += volume.size;
    }

    CheckSettings again;
    again.clock = settings.clock;
    again.maxFaults = 1;
    const FileReport verdict = CheckFile(copy.paths.front(), again);
    copy.outcome = verdict.outcome;
    copy.checkResult = verdict.result;
    copy.faultCount = verdict.faultCount;
    if (!verdict.faults.empty()) copy.firstFault = verdict.faults.front();
    return copy;
}

FileValues ValuesOf(const CDataChecker& checker) {
    FileValues values;
    values.fileName = checker.FileName();
    values.checksum = checker.Checksum();
    values.header = checker.Header();
    values.lastTransactionDate = checker.LastTransactionDate();
    values.totalsValid = checker.TotalsValid();
    values.totAll = checker.AllTotals();
    for (std::size_t i = 0; i < kRecapRowTexts.size(); ++i) values.rows[i] = checker.Totals(kRecapRowTexts[i].row);
    return values;
}

// The whole-file diagnoses over the data read once more (the check hands no
// bytes out), the volumes the fixes' edits are placed in, and the corrected
// copy when one is asked for. Data that changed since the check (its byte
// sum differs) gives neither diagnoses nor a copy.
void ExplainWholeFile(FileReport& report, const CheckSettings& settings, std::vector<Fault> fixesBeyond) {
    DataDiagnoser diagnoser;
    std::uint16_t sum = 0;
    std::vector<Volume> volumes;
    try {
        volumes = ReadVolumesAgain(report.path, [&](std::string_view block) {
            diagnoser.Feed(block);
            sum = static_cast<std::uint16_t>(sum + ByteSum(block.data(), block.size()));
        });
    } catch (...) {
        volumes.clear();
    }
    const bool unchanged = !volumes.empty() && report.values && sum == report.values->checksum;
    if (unchanged) {
        report.volumes = std::move(volumes);
        report.diagnoses = diagnoser.Finish();
    }
    if (settings.fixedDir.empty()) return;
    if (!unchanged) {
        FixedCopy none;
        none.result = kErrorSharingViolation;
        report.fixed = std::move(none);
        return;
    }
    std::vector<Fault> offering;
    for (const Fault& fault : report.faults) {
        if (fault.explanation && fault.explanation->fix) offering.push_back(fault);
    }
    for (Fault& fault : fixesBeyond) offering.push_back(std::move(fault));
    const std::vector<ByteEdit> edits = ChosenEdits(offering, report.diagnoses, settings.withConfirmedFixes);
    const std::vector<DataConversion> conversions =
        ChosenConversions(offering, report.diagnoses, settings.withConfirmedFixes);
    report.fixed = MakeFixedCopy(report.volumes, edits, conversions, settings);
}

}  // namespace

std::string FixedPathFor(const std::string& fixedDir, const std::string& volume) {
    std::string path = fixedDir;
    if (!path.empty() && !IsPathSeparator(path.back())) path += '/';
    return path + BaseName(volume);
}

std::string ProtocolPathFor(const std::string& protocolDir, const std::string& input) {
    std::string path = protocolDir;
    if (!path.empty() && !IsPathSeparator(path.back())) path += '/';
    return path + BaseName(input) + ".txt";
}

FileReport CheckFile(const std::string& path, const CheckSettings& settings) {
    FileReport report;
    report.path = path;
    CollectingServices ui;
    const bool fixing = settings.explaining && !settings.fixedDir.empty();
    FaultCollector collector(settings.maxFaults, fixing);

    // The text lorvik INPUT OUTPUT would write for this file; none when the
    // check itself failed, as lorvik then writes nothing either.
    std::optional<std::string> protocolText;
    try {
        CDataChecker checker(settings.clock ? *settings.clock : CDataChecker::DefaultClock());
        checker.SetFaultObserver(&collector);
        checker.SetExplaining(settings.explaining);
        report.result = Run(checker, path, ui);
        if (report.result == kErrorSuccess) {
            report.values = ValuesOf(checker);
            report.outcome = collector.Count() == 0 ? Outcome::Clean : Outcome::DataErrors;
            if (!settings.protocolDir.empty()) protocolText = checker.GetProtocol();
        } else {
            report.outcome = Outcome::Failed;
            report.failure = checker.ResultMessage();
            if (!settings.protocolDir.empty()) protocolText = UnattendedFailureText(report.result);
        }
    } catch (...) {
        // A failure of the check itself: its number and the text lorvik
        // INPUT OUTPUT would write, never the exception's own.
        report.result = ErrorNumberOfCurrentException();
        report.outcome = Outcome::Failed;
        report.values.reset();
        report.failure = UnattendedFailureText(report.result);
    }

    report.warnings = ui.TakeBoxes();
    // The warning box of a failed input says what the failure text says.
    if (report.outcome == Outcome::Failed && !report.warnings.empty() && report.warnings.back() == report.failure) {
        report.warnings.pop_back();
    }
    report.faultCount = collector.Count();
    report.faults = collector.TakeFaults();

    if (settings.explaining && report.outcome != Outcome::Failed) {
        report.explained = true;
        ExplainWholeFile(report, settings, collector.TakeFixesBeyond());
    }

    if (!settings.protocolDir.empty()) {
        ProtocolCopy copy{ProtocolPathFor(settings.protocolDir, path), kErrorProgramFailure};
        if (protocolText) {
            try {
                copy.result = WriteNewFile(copy.path, *protocolText);
            } catch (...) {
                copy.result = ErrorNumberOfCurrentException();
            }
        }
        report.protocol = std::move(copy);
    }
    return report;
}

}  // namespace lorvik::cli
