// Every failing step of the input and of the output, driven in process
// through the system-call seam: a run whose input cannot be made ends with
// the step's error number, the warning box and the protocol say the same,
// and the temporary file is gone, with a dialog (one thread) and without one
// (the check on a second thread while the volumes are joined on a terminal,
// or the volumes read where they are). A read of the joined data that fails once the
// check is under way ends the run with the failure itself. The output file
// of the unattended check is written whole or not at all.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Cp1250.h"
#include "base/InputFailure.h"
#include "cli/UnattendedCheck.h"
#include "engine/DataChecker.h"
#include "input/CheckRun.h"
#include "support/FailingCalls.h"
#include "support/FaultRecorder.h"
#include "support/SampleFiles.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"

namespace lorvik {
namespace {

using test::Call;
using test::CallFault;
using test::FailingCalls;
using test::ScriptedServices;
using test::ReadFile;
using test::WriteFile;

const LocalDate kToday{2025, 1, 15};
const LocalDate kThreeWeeksAgo{2024, 12, 25};  // a file of last month, more than 14 days old: two notices

// Pieces of the paths the faults aim at.
#ifdef _WIN32
const std::string kTemp = "\\SBU";
#else
const std::string kTemp = "/SBU";
#endif
const std::string kVolume = "12345678.01A";

constexpr std::string_view kIoError = "Požadavek nelze provést z důvodu chyby vstupně-výstupního zařízení.\r\n"_w1250;
constexpr std::string_view kDiskFull = "Na disku není dostatek místa.\r\n"_w1250;
constexpr std::string_view kAccessDenied = "Přístup byl odepřen.\r\n"_w1250;

// The warning box of a failed input, which is also the protocol of its run.
std::string Warning(std::uint32_t error, std::string_view description) {
    return std::string("Nastala chyba při zpracování vstupního souboru!\r\n\r\nPopis: "_w1250) +
           std::string(description) + std::string("Číslo: "_w1250) + std::to_string(error);
}

class InputFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* previous = std::getenv(test::kTempFolderVariable);
        m_previousTmp = previous ? previous : "";
        UseTempFolder(m_tmp.Path().string());
    }
    void TearDown() override {
        if (m_previousTmp.empty()) test::UnsetVariable(test::kTempFolderVariable);
        else test::SetVariable(test::kTempFolderVariable, m_previousTmp);
    }
    static void UseTempFolder(const std::string& folder) { test::SetVariable(test::kTempFolderVariable, folder); }

    int TempFilesLeft() const {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_tmp.Path())) {
            n += entry.path().filename().string().rfind("SBU", 0) == 0;
        }
        return n;
    }

    // Runs a check of the volume with calls failing as set: it must end with
    // the number, the warning box as its protocol and nothing else, and no
    // temporary file.
    void ExpectFailedRun(test::FailingCalls& calls, test::ScriptedServices& ui, std::uint32_t expected,
                         std::string_view description) {
        test::FaultRecorder recorder;
        int result = -1;
        std::string protocol;
        {
            const ScopedSystemCalls scope(calls);
            CDataChecker checker(m_clock);
            checker.SetFaultObserver(&recorder);
            result = CodeOf(lorvik::Run(checker, m_volume, ui));
            protocol = checker.GetProtocol();
            EXPECT_EQ(TempFilesLeft(), 0) << "while the checker lives";
        }
        EXPECT_EQ(calls.Failed(), 1) << "the failing call was made again, or never";
        EXPECT_EQ(result, static_cast<int>(expected));
        const std::string warning = Warning(expected, description);
        ASSERT_EQ(ui.boxes.size(), 1u) << ui.boxes.front().text;  // the warning alone, nothing of a check thrown away
        EXPECT_EQ(ui.boxes[0].text, warning);
        EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Warning);
        EXPECT_EQ(protocol, warning);
        EXPECT_TRUE(recorder.faults.empty());
        EXPECT_EQ(TempFilesLeft(), 0);
    }

    test::TempDir m_tmp;   // the temporary folder of the runs
    test::TempDir m_data;  // where the volumes lie
    const std::string m_volume = m_data / kVolume;
    FixedDateClock m_clock{kToday};
    std::string m_previousTmp;
};

// Without a dialog the volumes are copied only where somebody must be asked
// whether more follows, so the steps of the copy are driven without one on
// a terminal, over two volumes, the first one incomplete.
enum class Runs { WithDialog, Alongside, Both };

// One failing step of assembling the input.
struct Step {
    const char* name;
    CallFault fault;
    Runs runs;
    std::uint32_t expected;
    std::string_view description;
    bool interactive = true;
    bool missingTempFolder = false;
};

const Step kSteps[] = {
    {"making the temporary file", {Call::MakeTemp, kTemp, EACCES}, Runs::Both, 5, kAccessDenied},
    {"making the temporary file on a full disk", {Call::MakeTemp, kTemp, ENOSPC}, Runs::Both, 112, kDiskFull},
    {"making the temporary file in a missing folder", {Call::MakeTemp, kTemp, ENOENT}, Runs::Both, 3,
     "Systém nemůže nalézt uvedenou cestu.\r\n"_w1250, true, true},
    // With a dialog the joining opens the file first, for appending; without
    // one the check alongside opens it first, for reading.
    {"opening the temporary file", {Call::Open, kTemp, EACCES}, Runs::Both, 5, kAccessDenied},
    {"opening the temporary file the second time", {Call::Open, kTemp, EMFILE, 1}, Runs::Both, 4,
     "Systém nemůže otevřít soubor.\r\n"_w1250},
    // The volume is opened and looked at twice while the medium is awaited,
    // then for the copy; gone in between, it is not found.
    {"looking at the volume", {Call::Stat, kVolume, EIO}, Runs::Both, 1117, kIoError, false},
    {"opening the volume for the copy", {Call::Open, kVolume, ENOENT, 2}, Runs::Both, 2,
     "Systém nemůže nalézt uvedený soubor.\r\n"_w1250},
    {"looking at the volume for the copy", {Call::Stat, kVolume, EIO, 2}, Runs::Both, 1117, kIoError},
    {"reading the volume", {Call::Read, kVolume, EIO}, Runs::Both, 1117, kIoError},
    // The data has been handed to the check alongside by then.
    {"reading the end of the volume", {Call::Read, kVolume, EIO, 1}, Runs::Both, 1117, kIoError},
    {"writing the temporary file", {Call::Write, kTemp, ENOSPC}, Runs::Both, 112, kDiskFull},
    {"writing the temporary file, taking nothing", {Call::Write, kTemp, 0}, Runs::Both, 112, kDiskFull},
    {"the size of the joined data", {Call::Stat, kTemp, EIO}, Runs::Both, 1117, kIoError},
    {"reading the end of the joined data", {Call::ReadAt, kTemp, EIO}, Runs::Both, 1117, kIoError},
    {"the size of the joined data for the check", {Call::Stat, kTemp, EOVERFLOW, 1}, Runs::WithDialog, 223,
     "Soubor je pro tuto operaci příliš velký.\r\n"_w1250},
};

TEST_F(InputFaultTest, FailingStepEndsTheRunWithItsNumberAndLeavesNoTemporaryFile) {
    const std::string bytes = test::ValidSample(kToday, "\r\n", 30);
    for (const Step& step : kSteps) {
        for (const bool dialog : {true, false}) {
            if (step.runs != Runs::Both && (step.runs == Runs::WithDialog) != dialog) continue;
            // The steps on the volume count its calls as the copy of a single
            // volume makes them.
            const bool volumeStep = step.fault.pathPart == kVolume;
            if (volumeStep && !dialog) continue;
            SCOPED_TRACE(::testing::Message() << step.name << (dialog ? ", with a dialog" : ", check alongside"));
            if (dialog) {
                WriteFile(m_volume, bytes);
                std::filesystem::remove(m_data / "12345678.01B");
            } else {
                WriteFile(m_volume, bytes.substr(0, 200));
                WriteFile(m_data / "12345678.01B", bytes.substr(200));
            }
            UseTempFolder(step.missingTempFolder ? m_tmp / "gone" : m_tmp.Path().string());
            FailingCalls calls;
            calls.Add(step.fault);
            ScriptedServices ui(dialog);
            ui.SetInteractive(step.interactive);
            ExpectFailedRun(calls, ui, step.expected, step.description);
        }
    }
}

// Without a dialog a single volume is read where it is, by the joining side
// for a check alongside or, when small, by the check itself, and so are
// volumes with nobody to ask: a failing read at any point, of any volume, is
// a failure of the input, as in the copy.
TEST_F(InputFaultTest, FailingReadOfAVolumeReadInPlaceEndsTheRunWithItsNumber) {
    const std::string small = test::ValidSample(kToday, "\r\n", 30);
    const std::string large = test::ValidSample(kThreeWeeksAgo, "\r\n", 60000);
    ASSERT_GT(large.size(), 4u << 20);  // a check alongside
    const std::string second = "12345678.01B";
    const struct {
        const char* name;
        const std::string& data;
        CallFault fault;
        std::uint32_t expected;
        std::string_view description;
        std::size_t secondFrom = 0;  // where a second volume begins; none at 0
    } cases[] = {
        {"opening it", small, {Call::Open, kVolume, EACCES}, 5, kAccessDenied},
        {"looking at it", small, {Call::Stat, kVolume, EIO}, 1117, kIoError},
        {"the end test", small, {Call::ReadAt, kVolume, EIO}, 1117, kIoError},
        {"the check's first read", small, {Call::Read, kVolume, EIO}, 1117, kIoError},
        {"the first block for the check alongside", large, {Call::ReadAt, kVolume, EIO, 1}, 1117, kIoError},
        {"a later block for the check alongside", large, {Call::ReadAt, kVolume, EIO, 40}, 1117, kIoError},
        {"volumes: the check's first read", small, {Call::Read, kVolume, EIO}, 1117, kIoError, 200},
        {"volumes: the check's read of the second", small, {Call::Read, second, EIO}, 1117, kIoError, 200},
        {"volumes: a later block of the first alongside", large, {Call::Read, kVolume, EIO, 20}, 1117, kIoError,
         3000000},
        {"volumes: a block of the second alongside", large, {Call::Read, second, EIO, 2}, 1117, kIoError, 3000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(m_volume, c.data.substr(0, c.secondFrom ? c.secondFrom : c.data.size()));
        std::filesystem::remove(m_data / second);
        if (c.secondFrom) WriteFile(m_data / second, c.data.substr(c.secondFrom));
        FailingCalls calls;
        calls.Add(c.fault);
        ScriptedServices ui;
        ui.SetInteractive(false);
        ExpectFailedRun(calls, ui, c.expected, c.description);
    }
}

// The joined data fails to be read back once the check is under way, with
// a dialog: the input was made, so there is no warning box; the failure
// leaves the run as it is, and the temporary file goes with the checker.
// (Without a dialog the check reads the joined data back only where it fell
// behind the joining; the stream's own tests drive that read.)
TEST_F(InputFaultTest, ReadOfTheJoinedDataFailingDuringTheCheckEndsTheRunWithTheFailure) {
    const struct {
        const char* name;
        bool dialog;
        std::string data;
        CallFault fault;
    } cases[] = {
        // With a dialog the check reads the file forward from its start.
        {"with a dialog", true, test::ValidSample(kToday, "\r\n", 30), {Call::Read, kTemp, EIO}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(m_volume, c.data);
        FailingCalls calls;
        calls.Add(c.fault);
        ScriptedServices ui(c.dialog);
        std::optional<InputFailure> failure;
        {
            const ScopedSystemCalls scope(calls);
            CDataChecker checker(m_clock);
            try {
                lorvik::Run(checker, m_volume, ui);
            } catch (const InputFailure& thrown) {
                failure = thrown;
            }
        }
        ASSERT_TRUE(failure.has_value()) << "the run ended without the failure";
        EXPECT_EQ(failure->osError, kErrorDevice);
        EXPECT_EQ(failure->path.rfind(m_tmp / "SBU", 0), 0u) << failure->path;
        EXPECT_EQ(calls.Failed(), 1);
        for (const auto& box : ui.boxes) EXPECT_NE(box.icon, MsgIcon::Warning) << box.text;
        EXPECT_EQ(TempFilesLeft(), 0);
    }
}

// The output of the unattended check: a new file written whole, or removed
// again with the number of what failed.
TEST_F(InputFaultTest, OutputFileIsWrittenWholeOrRemoved) {
    const std::string text = test::ValidSample(kToday, "\r\n", 200);
    const struct {
        const char* name;
        std::vector<CallFault> faults;
        int expected;
    } cases[] = {
        {"write fails", {{Call::Write, "", EIO}}, 1117},
        {"write takes nothing", {{Call::Write, "", 0}}, 112},
        {"disk full after a part",
         {{.call = Call::Write, .pathPart = "", .errnoCode = 0, .shortWrite = 1000}, {Call::Write, "", ENOSPC, 2}},
         112},
        {"close fails", {{Call::Close, "", EIO}}, 1117},
#ifdef EDQUOT  // no disk quotas on Windows
        {"quota found at close", {{Call::Close, "", EDQUOT}}, 112},
#endif
        {"folder closed for writing", {{Call::Open, "", EACCES}}, 5},
        {"interrupted writes", {{Call::Write, "", EINTR, 0, 3}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_data / "protocol.txt";
        FailingCalls calls;
        for (const CallFault& fault : c.faults) calls.Add(fault);
        int result = -1;
        {
            const ScopedSystemCalls scope(calls);
            result = CodeOf(WriteNewFile(path, text));
        }
        EXPECT_GE(calls.Failed(), 1);
        EXPECT_EQ(result, c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(ReadFile(path), text);
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        std::filesystem::remove(path);
    }

    // A file of that name is somebody else's, even an empty one: refused and
    // left as it is.
    for (const std::string before : {"data of another job", ""}) {
        const std::string existing = m_data / "existing.txt";
        WriteFile(existing, before);
        FailingCalls calls;
        {
            const ScopedSystemCalls scope(calls);
            EXPECT_EQ(WriteNewFile(existing, text), kErrorFileExists);
        }
        EXPECT_EQ(calls.Count(Call::Write) + calls.Count(Call::Unlink), 0);
        ASSERT_TRUE(std::filesystem::exists(existing));
        EXPECT_EQ(ReadFile(existing), before);
    }
}

// The unattended check end to end in process: a failed input still gives
// its failure text in the output file; a failed output leaves none; the
// temporary file is gone either way.
TEST_F(InputFaultTest, UnattendedCheckReportsInputAndOutputFailures) {
    WriteFile(m_volume, test::ValidSample(kToday, "\r\n", 30));
    const std::string output = m_data / "protocol.txt";
    const struct {
        const char* name;
        CallFault fault;
        int expected;
        bool output;
    } cases[] = {
        {"input cannot be read", {Call::Read, kVolume, EIO}, 1117, true},
        {"output disk full", {Call::Write, "protocol.txt", ENOSPC}, 112, false},
        {"output fails at close", {Call::Close, "protocol.txt", EIO}, 1117, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServices ui;
        ui.SetInteractive(false);
        FailingCalls calls;
        calls.Add(c.fault);
        int result = -1;
        {
            const ScopedSystemCalls scope(calls);
            result = CodeOf(RunUnattendedCheck(m_volume, output, ui, m_clock));
        }
        EXPECT_EQ(calls.Failed(), 1);
        EXPECT_EQ(result, c.expected);
        ASSERT_EQ(std::filesystem::exists(output), c.output);
        if (c.output) {
            EXPECT_EQ(ReadFile(output), UnattendedFailureText(ErrorNumberOf(c.expected)));
        }
        EXPECT_EQ(TempFilesLeft(), 0);
        std::filesystem::remove(output);
    }
}

}  // namespace
}  // namespace lorvik
