// The input assembly as a run sees it: volumes joined into a temporary file,
// or read where they lie where nobody must be asked, the byte sum, the end
// test and its question, the medium prompt, progress and cancel, and the
// failures.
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
#include "support/WholeCheck.h"

namespace lorvik {
namespace {

using test::ScriptedServices;
using test::ReadFile;
using test::WriteFile;

constexpr LocalDate kToday = test::kWholeCheckDay;

class InputAssemblyTest : public test::WholeCheckTest {};

TEST_F(InputAssemblyTest, CompleteSingleVolumeIsJoinedWithoutQuestion) {
    for (const char* eol : {"\r\n", "\r"}) {
        const std::string bytes = test::ValidSample(kToday, eol, 30);
        const std::string path = m_data / "12345678.01A";
        WriteFile(path, bytes);
        ScriptedServices ui;
        EXPECT_EQ(Check(path, ui), 0);
        EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
        EXPECT_EQ(m_protocol, ProtocolOf(bytes, "12345678.01A"));
        EXPECT_NE(m_protocol.find("\r\nCRC:                      " + std::to_string(test::ByteSum(bytes)) + "\r\n"),
                  std::string::npos);
        EXPECT_EQ(m_tmp.FilesLeft(), 0);
    }
}

TEST_F(InputAssemblyTest, ByteSumWrapsModulo65536) {
    const std::string bytes = test::ValidSample(kToday, "\r\n", 40);
    std::uint32_t plainSum = 0;
    for (unsigned char b : bytes) plainSum += b;
    ASSERT_GT(plainSum, 65535u);
    WriteFile(m_data / "12345678.01A", bytes);
    ScriptedServices ui;
    ASSERT_EQ(Check(m_data / "12345678.01A", ui), 0);
    EXPECT_NE(m_protocol.find("CRC:                      " + std::to_string(plainSum % 65536) + "\r\n"),
              std::string::npos);
}

TEST_F(InputAssemblyTest, VolumesSplitAnywhereAreJoinedAfterYes) {
    const std::string bytes = test::ValidSample(kToday, "\r\n", 3);
    const std::string expected = ProtocolOf(bytes, "12345678.01A");
    // Cut inside a record, inside the trailer, and between the trailer and its CR.
    for (std::size_t cut : {std::size_t{100}, bytes.size() - 20, bytes.size() - 2}) {
        WriteFile(m_data / "12345678.01A", bytes.substr(0, cut));
        WriteFile(m_data / "12345678.01B", bytes.substr(cut));
        ScriptedServices ui;
        ui.QueueAnswer(MsgAnswer::Yes);
        EXPECT_EQ(Check(m_data / "12345678.01A", ui), 0);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(ui.boxes[0].text.rfind("Předpokládám, že data pokračují v souboru: 12345678.01B\r\n"_w1250, 0), 0u);
        EXPECT_EQ(m_protocol, expected) << "cut at " << cut;
    }
}

TEST_F(InputAssemblyTest, ThreeVolumesWithCrLineEnds) {
    const std::string bytes = test::ValidSample(kToday, "\r", 3);
    WriteFile(m_data / "12345678.01a", bytes.substr(0, 90));
    WriteFile(m_data / "12345678.01B", bytes.substr(90, 90));
    WriteFile(m_data / "12345678.01C", bytes.substr(180));
    ScriptedServices ui;
    EXPECT_EQ(Check(m_data / "12345678.01a", ui), 0);  // unanswered questions take Yes
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_NE(ui.boxes[1].text.find("12345678.01C"), std::string::npos);
    EXPECT_EQ(m_protocol, ProtocolOf(bytes, "12345678.01a"));
}

TEST_F(InputAssemblyTest, IncompleteEndAsksAndNoChecksTheDataAsItStands) {
    const std::string bytes = test::ValidSample(kToday, "\n");
    WriteFile(m_data / "12345678.01A", bytes);
    ScriptedServices ui;
    ui.QueueAnswer(MsgAnswer::No);
    EXPECT_EQ(Check(m_data / "12345678.01A", ui), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(m_protocol.find("Úvodní věta nemá správnou délku!"_w1250), std::string::npos);
}

TEST_F(InputAssemblyTest, WithoutAnyoneToAskTheNextVolumeIsTakenWhenItExists) {
    const std::string bytes = test::ValidSample(kToday);
    WriteFile(m_data / "12345678.01A", bytes.substr(0, 150));
    WriteFile(m_data / "12345678.01B", bytes.substr(150));
    ScriptedServices ui;
    ui.SetInteractive(false);
    EXPECT_EQ(Check(m_data / "12345678.01A", ui), 0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(m_protocol, ProtocolOf(bytes, "12345678.01A"));
    // Each question nobody could answer is told with what was taken instead.
    EXPECT_EQ(ui.decisions,
              std::vector<std::string>{std::string("Data nekončí koncovou větou: připojuji pokračovací soubor 12345678.01B"_w1250)});

    std::filesystem::remove(m_data / "12345678.01B");
    ui.decisions.clear();
    EXPECT_EQ(Check(m_data / "12345678.01A", ui), 0);  // checked as it stands
    EXPECT_NE(m_protocol.find("Opravte si"), std::string::npos);
    EXPECT_EQ(ui.decisions, std::vector<std::string>{std::string("Data nekončí koncovou větou a pokračovací soubor nebyl "
                                                                 "nalezen, kontroluji data tak, jak jsou: 12345678.01B"_w1250)});

    // A complete file raises no question.
    WriteFile(m_data / "12345678.01A", bytes);
    ui.decisions.clear();
    EXPECT_EQ(Check(m_data / "12345678.01A", ui), 0);
    EXPECT_EQ(ui.decisions, std::vector<std::string>{});
}

TEST_F(InputAssemblyTest, CancelAtTheSecondMediumPromptRemovesTheTemporaryFile) {
    const std::string bytes = test::ValidSample(kToday);
    WriteFile(m_data / "12345678.01A", bytes.substr(0, 100));
    ScriptedServices ui;
    ui.QueueAnswer(MsgAnswer::Yes);     // there is a continuation volume
    ui.QueueAnswer(MsgAnswer::Ok);      // medium prompt: try again (still missing)
    ui.QueueAnswer(MsgAnswer::Cancel);  // medium prompt: give up
    EXPECT_EQ(Check(m_data / "12345678.01A", ui), 1223);
    ASSERT_EQ(ui.boxes.size(), 4u);
    EXPECT_EQ(ui.boxes[1].text, std::string("Vložte médium se souborem "_w1250) + (m_data / "12345678.01B") + "!");
    EXPECT_EQ(ui.boxes[1].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(ui.boxes[1].icon, MsgIcon::Information);
    const std::string warning(
        "Nastala chyba při zpracování vstupního souboru!\r\n\r\nPopis: Operace byla zrušena uživatelem.\r\nČíslo: 1223"_w1250);
    EXPECT_EQ(ui.boxes[3].text, warning);
    EXPECT_EQ(ui.boxes[3].icon, MsgIcon::Warning);
    EXPECT_EQ(m_protocol, warning);
    EXPECT_EQ(m_tmp.FilesLeft(), 0);
}

TEST_F(InputAssemblyTest, MissingFirstVolume) {
    ScriptedServices asked;
    asked.QueueAnswer(MsgAnswer::Cancel);
    EXPECT_EQ(Check(m_data / "12345678.01A", asked), 1223);

    ScriptedServices nobody;
    nobody.SetInteractive(false);
    EXPECT_EQ(Check(m_data / "12345678.01A", nobody), 2);
    EXPECT_EQ(Check(m_data / "missing/12345678.01A", nobody), 3);
    EXPECT_NE(m_protocol.find("Číslo: 3"_w1250), std::string::npos);
}

TEST_F(InputAssemblyTest, NameAgainstTheConvention) {
    WriteFile(m_data / "1234567X.01A", test::ValidSample(kToday));
    ScriptedServices ui;
    EXPECT_EQ(Check(m_data / "1234567X.01A", ui), 87);
    EXPECT_EQ(m_protocol,
              "Jméno souboru neodpovídá konvenci nnnnnnnn.nnA!\r\n\r\nPopis: Parametr není správný.\r\nČíslo: 87"_w1250);
    EXPECT_EQ(m_tmp.FilesLeft(), 0);
}

TEST_F(InputAssemblyTest, FolderInsteadOfAFileIsRefused) {
    std::filesystem::create_directory(m_data / "12345678.01A");
    ScriptedServices nobody;
    nobody.SetInteractive(false);
    EXPECT_EQ(Check(m_data / "12345678.01A", nobody), 5);
}

TEST_F(InputAssemblyTest, ZeroLengthInputRunsOverNoData) {
    WriteFile(m_data / "12345678.01A", "");
    ScriptedServices ui;
    ui.QueueAnswer(MsgAnswer::No);  // no continuation volume
    EXPECT_EQ(Check(m_data / "12345678.01A", ui), 0);
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[1].text, "Vstupní soubor má nulovou délku!"_w1250);
    EXPECT_EQ(ui.boxes[2].text, "Nastala chyba při zpracování vstupního souboru!"_w1250);
    // The rules report the missing lines; the file name is gone with the input.
    EXPECT_EQ(m_protocol.rfind("Verze kontr. programu:    1.1.8.0\r\nJméno souboru:            \r\n"_w1250, 0), 0u);
    EXPECT_NE(m_protocol.find("Úvodní věta nemá správnou délku!"_w1250), std::string::npos);
    EXPECT_EQ(m_tmp.FilesLeft(), 0);
}

TEST_F(InputAssemblyTest, ProgressEveryTenBlocksWithTheCancelQuestion) {
    // 10 blocks of 64 KiB and one byte: progress after block 1 and block 11.
    const std::string bytes = test::ValidSample(kToday) + std::string(65536 * 10 + 1 - test::ValidSample(kToday).size(), 'X');
    WriteFile(m_data / "12345678.01A", bytes);
    ScriptedServices ui(true);
    ui.QueueAnswer(MsgAnswer::No);  // the continuation question after the volume
    EXPECT_EQ(Check(m_data / "12345678.01A", ui), 0);
    ASSERT_GE(ui.resultTexts.size(), 3u);
    EXPECT_EQ(ui.resultTexts[0], "Sestavuji datový soubor. Čekejte prosím ..."_w1250);
    EXPECT_EQ(ui.resultTexts[1], "Sestavuji datový soubor. Připraveno je ~60000 znaků."_w1250);
    EXPECT_EQ(ui.resultTexts[2], "Sestavuji datový soubor. Připraveno je ~720000 znaků."_w1250);

    ScriptedServices cancelling(true);
    cancelling.QueueCancelPresses(0);
    cancelling.QueueCancelPresses(2);           // two presses at the second step
    cancelling.QueueAnswer(MsgAnswer::No);      // first press: go on
    cancelling.QueueAnswer(MsgAnswer::Yes);     // second press: stop
    EXPECT_EQ(Check(m_data / "12345678.01A", cancelling), 1223);
    ASSERT_GE(cancelling.boxes.size(), 2u);
    EXPECT_EQ(cancelling.boxes[0].text, "Opravdu si přejete ukončit zpracování souboru?"_w1250);
    EXPECT_EQ(m_tmp.FilesLeft(), 0);
}

TEST_F(InputAssemblyTest, TemporaryFileLivesAsLongAsTheChecker) {
    WriteFile(m_data / "12345678.01A", test::ValidSample(kToday));
    ScriptedServices ui(true);
    {
        CDataChecker checker(m_clock);
        ASSERT_EQ(lorvik::Run(checker, m_data / "12345678.01A", ui), kErrorSuccess);
        EXPECT_EQ(m_tmp.FilesLeft(), 1);
        ASSERT_EQ(lorvik::Run(checker, m_data / "12345678.01A", ui), kErrorSuccess);  // the first run's file goes first
        EXPECT_EQ(m_tmp.FilesLeft(), 1);
    }
    EXPECT_EQ(m_tmp.FilesLeft(), 0);
}

// Without a dialog, data about which nobody must be asked is checked where
// it lies: no temporary file is made (a missing temporary folder does not
// matter), whether the check reads the volumes itself or alongside their
// reading, and the protocol and byte sum are those of the bytes. A single
// volume that is the whole data, or, with nobody to ask, the volumes that
// follow it, as far as they go.
TEST_F(InputAssemblyTest, WithoutADialogTheDataIsCheckedWhereItLies) {
    const LocalDate lastMonth{2024, 12, 25};
    const std::string small = test::ValidSample(kToday, "\r\n", 30);
    const std::string large = test::ValidSample(kToday, "\r\n", 60000);
    const struct {
        const char* name;
        std::string bytes;
        bool interactive;
        std::vector<std::size_t> cuts;  // where the next volume begins
    } cases[] = {
        {"small, complete", small, true, {}},
        {"small, incomplete, nobody to ask", small.substr(0, 400), false, {}},
        {"large, with the notices of last month", test::ValidSample(lastMonth, "\r\n", 60000), true, {}},
        {"large, damaged", std::string(large).replace(300000, 5, "?!?!?"), true, {}},
        {"three small volumes", small, false, {100, small.size() - 30}},
        {"small volumes after an empty one, the trailer cut short", small.substr(0, small.size() - 3), false,
         {0, 0, 700}},
        {"three large volumes, damaged", std::string(large).replace(3000000, 5, "?!?!?"), false,
         {65536 * 3 + 5, large.size() - 49}},
        {"a large first volume, the last one of a few bytes", large, false, {large.size() - 2}},
    };
    ASSERT_GT(cases[2].bytes.size(), 4u << 20);  // checked alongside the reading
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t from = 0;
        char letter = 'A';
        for (std::size_t i = 0; i <= c.cuts.size(); ++i) {
            const std::size_t to = i < c.cuts.size() ? c.cuts[i] : c.bytes.size();
            WriteFile(m_data / (std::string("12345678.01") + letter++), c.bytes.substr(from, to - from));
            from = to;
        }
        const char* previous = std::getenv(test::kTempFolderVariable);
        const std::string previousTmp = previous ? previous : "";
        test::SetVariable(test::kTempFolderVariable, m_data / "no-such-folder");
        ScriptedServices ui;
        ui.SetInteractive(c.interactive);
        const int result = Check(m_data / "12345678.01A", ui);
        test::SetVariable(test::kTempFolderVariable, previousTmp);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(m_protocol, ProtocolOf(c.bytes, "12345678.01A"));
        ScriptedServices reference;
        CDataChecker checker(m_clock);
        checker.RunOnData(c.bytes, "12345678.01A", test::ByteSum(c.bytes), reference);
        ASSERT_EQ(ui.boxes.size(), reference.boxes.size());
        for (std::size_t i = 0; i < ui.boxes.size(); ++i) EXPECT_EQ(ui.boxes[i].text, reference.boxes[i].text);
        for (char l = 'A'; l < letter; ++l) std::filesystem::remove(m_data / (std::string("12345678.01") + l));
    }
}

// A notice or a fault of the check never waits for the joining without a
// dialog; it is kept and comes after the joining, in its order. Checked with
// and without a dialog, the same data gives the same protocol, notices,
// decisions told and faults in the same order: read in place, one volume or
// several, also with so many faults that the kept ones make the check wait
// after all, and where the check is over before the data is whole.
TEST_F(InputAssemblyTest, NoticesAndFaultsComeInTheSameOrderWithAndWithoutADialog) {
    const LocalDate lastMonth{2024, 12, 25};  // more than 14 days old, of last month: two notices
    const std::string notices = test::ValidSample(lastMonth, "\r\n", 60000);
    std::string everyRecordFaulty = notices;
    for (std::size_t at = everyRecordFaulty.find("\nBZ:"); at != std::string::npos;
         at = everyRecordFaulty.find("\nBZ:", at + 1)) {
        everyRecordFaulty[at + 8] = 'X';  // in the account number
    }
    const std::string smallNotices = test::ValidSample(lastMonth, "\r\n", 300);
    // Lines after the trailer record, in a further volume, so that the data
    // is never complete: the check is over at the first of them, long before
    // the last volume is read and the next one found missing.
    std::string afterTrailer;
    while (afterTrailer.size() < 1500000) afterTrailer += "ZZ:" + std::string(60, 'Z') + "\r\n";
    const std::string smallWithTail = smallNotices + afterTrailer;
    const std::string largeWithTail = notices + afterTrailer;
    const struct {
        const char* name;
        const std::string& bytes;
        std::vector<std::size_t> cuts;  // where the next volume begins
        std::size_t decisions;          // told: each further volume taken, and the one missing
    } cases[] = {
        {"one volume, notices", notices, {}, 0},
        {"two volumes, notices", notices, {3000000}, 1},
        {"two volumes, a fault in every record", everyRecordFaulty, {3000000}, 1},
        {"three small volumes, notices, the fourth missing", smallNotices.substr(0, smallNotices.size() - 2), {50, 5000},
         3},
        // The end test reads across the border into the volume before.
        {"three small volumes, the last shorter than the end test", smallNotices, {50, smallNotices.size() - 20}, 2},
        {"three large volumes, the last shorter than the end test", notices, {3000000, notices.size() - 20}, 2},
        {"small volumes, lines after the trailer", smallWithTail, {smallNotices.size() - 10, smallNotices.size() + 10},
         3},
        {"large volumes, lines after the trailer", largeWithTail, {notices.size() - 10, notices.size() + 10}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t from = 0;
        char letter = 'A';
        for (std::size_t i = 0; i <= c.cuts.size(); ++i) {
            const std::size_t to = i < c.cuts.size() ? c.cuts[i] : c.bytes.size();
            WriteFile(m_data / (std::string("12345678.01") + letter++), c.bytes.substr(from, to - from));
            from = to;
        }
        std::vector<std::string> protocols;
        std::vector<std::vector<std::string>> told;  // boxes and decisions, in their order
        std::vector<std::vector<Fault>> faults;
        for (const bool dialog : {true, false}) {
            ScriptedServices ui(dialog);
            ui.SetInteractive(false);
            test::FaultRecorder recorder;
            CDataChecker checker(m_clock);
            checker.SetFaultObserver(&recorder);
            EXPECT_EQ(lorvik::Run(checker, m_data / "12345678.01A", ui), kErrorSuccess);
            protocols.push_back(checker.GetProtocol());
            told.emplace_back();
            std::size_t box = 0;
            std::size_t decision = 0;
            for (const std::string& call : ui.calls) {
                if (call == "box") told.back().push_back(ui.boxes[box++].text);
                if (call == "decision") told.back().push_back(ui.decisions[decision++]);
            }
            faults.push_back(recorder.faults);
        }
        EXPECT_EQ(protocols[0], protocols[1]);
        EXPECT_EQ(protocols[0], ProtocolOf(c.bytes, "12345678.01A"));
        EXPECT_EQ(told[0], told[1]);
        EXPECT_EQ(told[0].size(), 2 + c.decisions);  // the two notices
        EXPECT_EQ(faults[0], faults[1]);
        for (char l = 'A'; l < letter; ++l) std::filesystem::remove(m_data / (std::string("12345678.01") + l));
    }
}

}  // namespace
}  // namespace lorvik
