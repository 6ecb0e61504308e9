// A run without a dialog checks the data while the volumes are still being
// joined. Nothing of that may show: the protocol and every reported fault
// are those of the joined data checked from memory, the joining's questions
// come before the check's notices, and a joining that fails or is cancelled
// leaves only its failure, however far the check had got.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Cp1250.h"
#include "engine/DataChecker.h"
#include "input/CheckRun.h"
#include "support/FaultRecorder.h"
#include "support/SampleFiles.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"

namespace lorvik {
namespace {

using test::ScriptedServices;
using test::WriteFile;

const LocalDate kToday{2025, 1, 15};
const LocalDate kThreeWeeksAgo{2024, 12, 25};  // an old file of last month: two notices

constexpr std::string_view kOldFileNotice = "Soubor je starší než 14 dní, přesto bude zpracován."_w1250;

class CheckWhileJoiningTest : public ::testing::Test {
protected:
    struct Outcome {
        int result;
        std::string protocol;
        std::vector<Fault> faults;
    };

    Outcome Check(const std::string& path, UiServices& ui) {
        test::FaultRecorder recorder;
        CDataChecker checker(m_clock);
        checker.SetFaultObserver(&recorder);
        const int result = CodeOf(lorvik::Run(checker, path, ui));
        return {result, checker.GetProtocol(), recorder.faults};
    }

    Outcome FromMemory(const std::string& bytes) {
        test::FaultRecorder recorder;
        ScriptedServices ui;
        CDataChecker checker(m_clock);
        checker.SetFaultObserver(&recorder);
        const int result = CodeOf(checker.RunOnData(bytes, "12345678.01A", test::ByteSum(bytes), ui));
        return {result, checker.GetProtocol(), recorder.faults};
    }

    test::CheckTempDir m_tmp;  // the temporary folder of the runs
    test::TempDir m_data;
    FixedDateClock m_clock{kToday};
};

// Some megabytes (far more than the blocks handed over directly, so that the
// check also reads what it fell behind on from the file), with faults spread
// over the whole file.
std::string LargeFaultyFile(const LocalDate& made) {
    std::string bytes = test::ValidSample(made, "\r\n", 90000);
    for (std::size_t at = bytes.find("TE:MZDA", 1000); at != std::string::npos; at = bytes.find("TE:MZDA", at + 700000)) {
        bytes[at + 4] = '\x01';
    }
    // Where a text line belongs, a sound transaction record: it is a text
    // line there, whatever the joining made of it.
    for (std::size_t at = bytes.find("\r\nTE:MZDA\r\n", 2000000); at != std::string::npos;
         at = bytes.find("\r\nTE:MZDA\r\n", at + 1500000)) {
        const std::size_t record = bytes.rfind("BZ:", at);
        bytes.replace(at + 2, 7, bytes.substr(record, 63));
    }
    return bytes;
}

TEST_F(CheckWhileJoiningTest, SameProtocolAndFaultsAsFromMemory) {
    const std::string bytes = LargeFaultyFile(kToday);
    const Outcome expected = FromMemory(bytes);
    ASSERT_GT(expected.faults.size(), 8u);

    const std::vector<std::vector<std::size_t>> cuts = {{}, {bytes.size() / 3, bytes.size() * 2 / 3}, {65536 * 40 + 7}};
    for (const std::vector<std::size_t>& cut : cuts) {
        SCOPED_TRACE(cut.size() + 1);
        std::size_t from = 0;
        char letter = 'A';
        for (std::size_t i = 0; i <= cut.size(); ++i) {
            const std::size_t to = i < cut.size() ? cut[i] : bytes.size();
            WriteFile(m_data / (std::string("12345678.01") + letter++), bytes.substr(from, to - from));
            from = to;
        }
        for (const bool interactive : {true, false}) {
            ScriptedServices ui;  // continuation questions are answered Yes
            ui.SetInteractive(interactive);
            const Outcome got = Check(m_data / "12345678.01A", ui);
            EXPECT_EQ(got.result, expected.result);
            EXPECT_EQ(got.protocol, expected.protocol);
            EXPECT_EQ(got.faults, expected.faults);
            EXPECT_EQ(ui.boxes.size(), interactive ? cut.size() : 0u);
        }
        for (char l = 'A'; l < letter; ++l) std::filesystem::remove(m_data / (std::string("12345678.01") + l));
    }
    EXPECT_EQ(m_tmp.FilesLeft(), 0);
}

TEST_F(CheckWhileJoiningTest, NoticesOfTheCheckComeAfterTheJoiningsQuestions) {
    const std::string bytes = LargeFaultyFile(kThreeWeeksAgo);
    WriteFile(m_data / "12345678.01A", bytes.substr(0, bytes.size() / 2));
    WriteFile(m_data / "12345678.01B", bytes.substr(bytes.size() / 2));
    ScriptedServices ui;
    const Outcome got = Check(m_data / "12345678.01A", ui);
    EXPECT_EQ(got.protocol, FromMemory(bytes).protocol);
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNoCancel);  // the continuation question
    EXPECT_EQ(ui.boxes[1].text, kOldFileNotice);
    EXPECT_EQ(ui.boxes[2].text.rfind("Soubor je z minulého měsíce."_w1250, 0), 0u);
}

TEST_F(CheckWhileJoiningTest, CancelledJoiningLeavesOnlyItsFailure) {
    // A fresh file whose faults come first, and an old one whose notices do.
    for (const LocalDate& made : {kToday, kThreeWeeksAgo}) {
        const std::string bytes = LargeFaultyFile(made);
        WriteFile(m_data / "12345678.01A", bytes.substr(0, bytes.size() / 2));
        ScriptedServices ui;
        ui.QueueAnswer(MsgAnswer::Cancel);
        const Outcome got = Check(m_data / "12345678.01A", ui);
        EXPECT_EQ(got.result, 1223);
        EXPECT_TRUE(got.faults.empty()) << got.faults.size() << " faults of the abandoned check were reported";
        ASSERT_EQ(ui.boxes.size(), 2u);
        EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNoCancel);
        const std::string warning(
            "Nastala chyba při zpracování vstupního souboru!\r\n\r\nPopis: Operace byla zrušena uživatelem.\r\nČíslo: 1223"_w1250);
        EXPECT_EQ(ui.boxes[1].text, warning);
        EXPECT_EQ(got.protocol, warning);
        EXPECT_EQ(m_tmp.FilesLeft(), 0);
    }
}

}  // namespace
}  // namespace lorvik
