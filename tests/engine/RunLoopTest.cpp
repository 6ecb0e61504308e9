// The run over a whole data file: the record sequence with its own three
// faults and the resynchronisation, line numbers, the trailer's place, and
// with a dialog the progress texts, the cancel question and the busy cursor.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/Cp1250.h"
#include "support/CheckerAccess.h"
#include "support/DataFile.h"
#include "support/FaultRecorder.h"
#include "support/ScriptedServices.h"

namespace lorvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The messages are compared in full, as Windows-1250 bytes with the CR LF inside them, so a change
// of wording or of a line break in a rule's text fails the cases below.
constexpr std::string_view kOutOfPlace =
    "Chyba v datech. V řádku má být běžný záznam. Aplikace zkusí\r\n"
    "najít další běžný záznam a pokračovat v kontrolách."_w1250;
constexpr std::string_view kNoRecord = "V souboru musí být alespoň jedna běžná věta!"_w1250;
constexpr std::string_view kAfterTrailer =
    "V souboru byla nalezena koncová věta a za koncovou větou jsou nadbytečné znaky!"_w1250;
constexpr std::string_view kCancelled = "Kontrola byla přerušena uživatelem."_w1250;
constexpr std::string_view kCancelQuestion = "Opravdu si přejete ukončit zpracování souboru?"_w1250;

// Messages of rules that the run loop's cases provoke.
constexpr std::string_view kB1 =
    "Běžná věta musí mít přesně 63 znaků na jednom řádku. Např.\r\n"
    "BZ:110000000000001000404070000100000001111111111800002101910138"_w1250;
constexpr std::string_view kB16 = "V transakci je nepovolený konstantní symbol."_w1250;
constexpr std::string_view kT2 = "Očekávám řádek s textací, který musí začínat znaky TE:. Např.\r\nTE:MZDA"_w1250;
constexpr std::string_view kT3 =
    "Textace je příliš dlouhá!\r\nDélka řádku může být maximálně 20 znaků. Příklad nejdelší textace\r\n"
    "TE:MZDA0123012345678"_w1250;
constexpr std::string_view kU1 =
    "Úvodní věta nemá správnou délku!\r\nPrvní řádek souboru musí mít přesně 43 znaků. Např.\r\n"
    "UZ:A000000111111111101670404070404640086500"_w1250;
constexpr std::string_view kP1 =
    "Název podniku je příliš krátký!\r\nDruhý řádek v souboru musí mít více než 4 znaky. Např.\r\nNP:Š"_w1250;
constexpr std::string_view kK1 = "Pravděpodobně chybí odřádkování za koncovou větou souboru."_w1250;
constexpr std::string_view kK2 =
    "Kontrolní program očekává koncovou větu!\r\nPoslední řádek souboru musí mít přesně 48 znaků\r\n"
    "a musí být ukončen jedním odřádkováním. Např.\r\nKZ:00000010000000000001000000000000000000000000"_w1250;

// Line and column are those expected in the fault, the column counted from one; marks is the
// number of marked bytes. A line's closing CR counts as a byte, and zero marks means that there
// was no line to show.
Fault F(Rule rule, std::string_view message, std::int64_t line, int column, int marks) {
    return ExpectedFault(rule, message, line, column, marks);
}

// What a case may look at once the checker is gone. lastLine is the line number at which the
// reader stopped.
struct RunResult {
    int result;
    std::vector<Fault> faults;
    std::int64_t lastLine;
    std::string protocol;
    RecapTotals all;
};

// The observer is set before the run so that it sees the faults from the header on, also those
// beyond the seven that the error list takes. The list is compared with them just for a run that
// ended with 0. The line bytes are taken out of the recorded faults because the ones built by F
// carry none.
RunResult RunData(const std::string& data, ScriptedServices& ui) {
    const FixedDateClock clock(kToday);
    CDataChecker checker(clock);
    FaultRecorder recorder;
    checker.SetFaultObserver(&recorder);
    const int result = CodeOf(checker.RunOnData(data, "00000001.01A", ByteSum(data), ui));
    if (result == 0) ExpectErrorListMatches(checker, recorder.faults);
    return {result, WithoutLineBytes(recorder.faults), DataCheckerTestAccess::LineNumber(checker),
            checker.GetProtocol(), checker.AllTotals()};
}

RunResult RunData(const std::string& data) {
    ScriptedServices ui;
    return RunData(data, ui);
}

const std::string kRecordCr = std::string(kRecord) + "\r";

TEST(RunLoop, SoundFileWithEitherLineEnd) {
    // Five lines must be counted with either end; an LF read as content or as a line of its own
    // would show in the faults or in the number.
    for (std::string_view eol : {"\r\n", "\r"}) {
        const RunResult run = RunData(JoinLines({kHeader, kCompany, kRecord, kText, kTrailer}, eol));
        EXPECT_EQ(run.result, 0);
        EXPECT_THAT(run.faults, IsEmpty());
        EXPECT_EQ(run.lastLine, 5);
    }
}

TEST(RunLoop, SymbolLinesInTheirOrderAndRecordsWithout) {
    // Each record may have none, some or all of the three symbol lines, as long as they keep the
    // order VK, VS, SS. The lines add up to 2 + 5 + 3 + 3 + 1 = 14.
    const RunResult run = RunData(JoinLines({kHeader, kCompany, kRecord, kText, "VK:1", "VS:22", "SS:0000000013",
                                             kRecord, kText, "SS:4", kRecord, kText, "VS:5",
                                             TrailerFor(3, 3 * 12345, 0, 0)}));
    EXPECT_THAT(run.faults, IsEmpty());
    EXPECT_EQ(run.lastLine, 14);
    EXPECT_EQ(run.all.nCount11, 3);
}

TEST(RunLoop, LfAloneIsNoLineEnd) {
    // The whole file is one line: the header read takes its first 44 bytes.
    const RunResult run = RunData(JoinLines({kHeader, kCompany, kRecord, kText, kTrailer}, "\n"));
    EXPECT_THAT(run.faults, ElementsAre(F(Rule::U1, kU1, 1, 1, 44), F(Rule::P1, kP1, 1, 1, 0),
                                        F(Rule::R2, kNoRecord, 1, 1, 0), F(Rule::K2, kK2, 1, 1, 0)));
}

TEST(RunLoop, NoDataAtAll) {
    const RunResult run = RunData("");
    EXPECT_EQ(run.result, 0);
    EXPECT_THAT(run.faults, ElementsAre(F(Rule::U1, kU1, 0, 1, 0), F(Rule::P1, kP1, 0, 1, 0),
                                        F(Rule::R2, kNoRecord, 0, 1, 0), F(Rule::K2, kK2, 0, 1, 0)));
}

TEST(RunLoop, TrailerWithoutLineEndAtTheEnd) {
    const RunResult run =
        RunData(JoinLines({kHeader, kCompany, kRecord, kText}) + std::string(kTrailer));
    // The 47 bytes are the trailer without its CR. Just the missing line end is reported; the
    // length fault K2 does not come on top.
    EXPECT_THAT(run.faults, ElementsAre(F(Rule::K1, kK1, 5, 1, 47)));
}

// With its CR the cut record has 63 bytes instead of 64, which is enough for it not to count as a
// record. The run then skips lines until it meets a whole one.
TEST(RunLoop, RecordOneByteShortIsOutOfPlaceAndTheRunResynchronises) {
    // The skipped lines are not judged, and the trailer's values are not
    // compared any more, however wrong they are.
    const RunResult run = RunData(JoinLines({kHeader, kCompany, kRecord.substr(0, 62), kText, "\x01\x02", kRecord,
                                             kText, TrailerFor(7, 7, 7, 7)}));
    EXPECT_THAT(run.faults, ElementsAre(F(Rule::R1, kOutOfPlace, 3, 1, 63)));
    EXPECT_EQ(run.all.nCount11, 1);  // the record after the skipped lines is counted
}

TEST(RunLoop, OutOfPlaceLineOf64BytesIsMarkedWhole) {
    // This line has the right length, 63 characters and a CR, but the wrong start. It shows that
    // length alone does not make a record, and that the search for the next one also stops at a
    // trailer.
    const std::string line = "XZ:" + std::string(kRecord.substr(3));
    const RunResult run = RunData(JoinLines({kHeader, kCompany, kRecord, kText, line, kTrailer}));
    EXPECT_THAT(run.faults, ElementsAre(F(Rule::R1, kOutOfPlace, 5, 1, 64)));
}

TEST(RunLoop, ResynchronisationRunsIntoTheEndOfData) {
    const RunResult run = RunData(JoinLines({kHeader, kCompany, "GARBAGE", "MORE"}));
    EXPECT_THAT(run.faults, ElementsAre(F(Rule::R1, kOutOfPlace, 3, 1, 8), F(Rule::R2, kNoRecord, 4, 1, 0),
                                        F(Rule::K2, kK2, 4, 1, 0)));
}

TEST(RunLoop, OverlongRecordIsCutAndTheRestOfItsLineSkipped) {
    // The record is not counted (its length stops its rules), so the trailer
    // stating no items matches.
    const RunResult run =
        RunData(JoinLines({kHeader, kCompany, std::string(kRecord) + "1234567", kText, TrailerFor(0, 0, 0, 0)}));
    EXPECT_THAT(run.faults, ElementsAre(F(Rule::B1, kB1, 3, 1, 64)));
    EXPECT_EQ(run.lastLine, 5);
}

TEST(RunLoop, RecordDirectlyFollowedByTheTrailer) {
    const RunResult run = RunData(JoinLines({kHeader, kCompany, kRecord, kTrailer}));
    EXPECT_THAT(run.faults, ElementsAre(F(Rule::T2, kT2, 4, 1, 3), F(Rule::T3, kT3, 4, 21, 1),
                                        F(Rule::K2, kK2, 4, 1, 0)));
}

TEST(RunLoop, SymbolLinesOutOfOrder) {
    for (std::string_view first : {"SS:1", "VS:1"}) {
        SCOPED_TRACE(first);
        const RunResult run = RunData(JoinLines({kHeader, kCompany, kRecord, kText, first, "VK:1", kTrailer}));
        EXPECT_THAT(run.faults, ElementsAre(F(Rule::R1, kOutOfPlace, 6, 1, 5)));
    }
}

TEST(RunLoop, HeaderAndCompanyNameOnly) {
    const RunResult run = RunData(JoinLines({kHeader, kCompany}));
    EXPECT_THAT(run.faults, ElementsAre(F(Rule::R2, kNoRecord, 2, 1, 0), F(Rule::K2, kK2, 2, 1, 0)));
}

TEST(RunLoop, NoRecordBeforeTheTrailer) {
    const RunResult run = RunData(JoinLines({kHeader, kCompany, TrailerFor(0, 0, 0, 0)}));
    // The line read where a record should be is marked whole, 47 characters and the CR. It is then
    // still judged as the trailer, and its zeros match the empty totals, so no second fault
    // follows.
    EXPECT_THAT(run.faults, ElementsAre(F(Rule::R2, kNoRecord, 3, 1, 48)));
}

TEST(RunLoop, OneErrorForAllLinesAfterTheTrailer) {
    const RunResult run = RunData(JoinLines({kHeader, kCompany, kRecord, kText, kTrailer, "X", kRecord, "Y"}));
    EXPECT_THAT(run.faults, ElementsAre(F(Rule::R3, kAfterTrailer, 6, 1, 2)));
    // An empty line after the trailer is a line too.
    const RunResult emptyLine = RunData(JoinLines({kHeader, kCompany, kRecord, kText, kTrailer, ""}));
    EXPECT_THAT(emptyLine.faults, ElementsAre(F(Rule::R3, kAfterTrailer, 6, 1, 1)));
}

TEST(RunLoop, MoreThanSevenFaultsTheRunStillReadsToTheEnd) {
    // Nine records with a forbidden constant symbol; all are counted, and
    // the trailer's wrong count is still found as the tenth fault.
    std::string data = JoinLines({kHeader, kCompany});
    // Columns count from one, so this replaces 60 to 63, the last four characters of the record.
    const std::string record = Put(kRecord, 60, "0178");
    for (int i = 0; i < 9; ++i) data += JoinLines({record, kText});
    data += JoinLines({TrailerFor(1, 9 * 12345, 0, 0)});
    const RunResult run = RunData(data);
    // The size must hold before the entries are read by index, hence ASSERT and not EXPECT.
    ASSERT_EQ(run.faults.size(), 10u);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(run.faults[i], F(Rule::B16, kB16, 3 + 2 * i, 60, 4));
    EXPECT_EQ(run.faults[9].rule, Rule::KM1);
    EXPECT_EQ(run.faults[9].message,
              "Počet kreditních položek v souboru (9) neodpovídá počtu,\r\nkterý je uveden v koncové větě."_w1250);
    EXPECT_EQ(run.all.nCount11, 9);
}

// A file of n sound records, their text lines and the matching trailer.
std::string FileOfRecords(int n) {
    std::string data = JoinLines({kHeader, kCompany});
    const std::string pair = JoinLines({kRecord, kText});
    data.reserve(data.size() + pair.size() * static_cast<std::size_t>(n) + 64);
    for (int i = 0; i < n; ++i) data += pair;
    // The sum is worked out in 64 bits, since an int would overflow from 173 956 records on.
    data += JoinLines({TrailerFor(n, std::int64_t{12345} * n, 0, 0)});
    return data;
}

// The escapes are the Windows-1250 bytes of two accented letters. A hex escape takes in every hex
// digit after it; the n and the t that follow are none, so the strings need no split there.
std::string Progress(int n) { return "Zkontrolov\xE1no " + std::to_string(n) + " v\xECt."; }

TEST(RunLoop, ProgressEveryTenThousandRecordsWithTheBusyCursorRenewed) {
    ScriptedServices ui(true);
    ui.BeginWaitCursor();  // the dialog's, once per check
    // One record more than 20 000, because a step comes before its record is judged: the third
    // step belongs to record 20 001.
    const RunResult run = RunData(FileOfRecords(20001), ui);
    EXPECT_EQ(run.result, 0);
    EXPECT_THAT(run.faults, IsEmpty());
    EXPECT_EQ(Progress(10000), "Zkontrolováno 10000 vět."_w1250);
    EXPECT_THAT(ui.resultTexts, ElementsAre(Progress(0), Progress(10000), Progress(20000)));
    const std::vector<std::string> step = {"poll", "text", "repaint", "cursor+"};
    std::vector<std::string> expected = {"cursor+"};
    // The cancel poll comes first in a step, then the new text, its repaint and the renewed
    // cursor. With the dialog's own start that makes four cursor starts against one end, and the
    // count below must still be zero: a renewal does not nest.
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), step.begin(), step.end());
    expected.push_back("cursor-");
    EXPECT_EQ(ui.calls, expected);
    EXPECT_EQ(ui.WaitCursorCount(), 0);
    EXPECT_THAT(ui.boxes, IsEmpty());
}

TEST(RunLoop, CancelAtTheFirstProgressStep) {
    ScriptedServices ui(true);
    ui.BeginWaitCursor();
    ui.QueueCancelPresses(1);
    ui.QueueAnswer(MsgAnswer::Yes);
    // The record would give B3 if it were judged.
    const RunResult run = RunData(JoinLines({kHeader, kCompany, Put(kRecord, 4, "12"), kText, kTrailer}), ui);
    // A cancelled run returns 1223. The question comes before the first record is judged and
    // before the first progress text, so there is neither a fault nor a text.
    EXPECT_EQ(run.result, 1223);
    EXPECT_EQ(run.protocol, kCancelled);
    EXPECT_THAT(run.faults, IsEmpty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, kCancelQuestion);
    EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.boxes[0].icon, MsgIcon::Question);
    EXPECT_THAT(ui.resultTexts, IsEmpty());
    // The run leaves the end of the busy cursor to its caller on this path.
    EXPECT_EQ(ui.WaitCursorCount(), 1);
}

TEST(RunLoop, CancelQuestionAnsweredNoThenYes) {
    ScriptedServices ui(true);
    ui.BeginWaitCursor();
    ui.QueueCancelPresses(1);  // first step: one press, answered No
    // After a No the same step polls again, so the second press brings its own question at once.
    // Were there one poll per step, the run would go on to the end, as 15 000 records have no
    // third step.
    ui.QueueCancelPresses(2);  // second step: No, then Yes
    ui.QueueAnswer(MsgAnswer::No);
    ui.QueueAnswer(MsgAnswer::No);
    ui.QueueAnswer(MsgAnswer::Yes);
    const RunResult run = RunData(FileOfRecords(15000), ui);
    EXPECT_EQ(run.result, 1223);
    EXPECT_EQ(run.protocol, kCancelled);
    EXPECT_EQ(ui.boxes.size(), 3u);
    EXPECT_THAT(ui.resultTexts, ElementsAre(Progress(0)));
    EXPECT_EQ(run.all.nCount11, 10000);  // the records before the second step were judged
}

TEST(RunLoop, WithoutDialogNoProgressAndNoCancel) {
    ScriptedServices ui(false);
    // The press and the Yes lie ready as a trap: a run that polled without a dialog would end with
    // 1223. With 10 001 records it also passes the place of the second step. No wait cursor is
    // started here, so an empty call list shows that the run does not touch the cursor either.
    ui.QueueCancelPresses(1);
    ui.QueueAnswer(MsgAnswer::Yes);
    const RunResult run = RunData(FileOfRecords(10001), ui);
    EXPECT_EQ(run.result, 0);
    EXPECT_THAT(run.faults, IsEmpty());
    EXPECT_THAT(ui.calls, IsEmpty());
    EXPECT_EQ(ui.WaitCursorCount(), 0);
}

}  // namespace
}  // namespace lorvik::test
