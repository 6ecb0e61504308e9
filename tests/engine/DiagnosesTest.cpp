// Whole-file diagnoses: each sign found with its evidence, the same however
// the data is fed, and the conversions they offer giving the file the rules
// accept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DataChecker.h"
#include "engine/Diagnoses.h"
#include "engine/Fixes.h"
#include "support/DataFile.h"
#include "support/FaultRecorder.h"
#include "support/ScriptedServices.h"

namespace lorvik {
namespace {

using test::kCompany;
using test::kHeader;
using test::kRecord;
using test::kTrailer;

// A sound file whose text line and company name carry letters, in CP852.
// ŽLUŤOUČKÝ KŮŇ: Ž A6, U, Ť 9B, O, U, Č AC, K, Ý ED, space, K, Ů DE, Ň D5.
const std::string kCp852Name = "\xA6L\x9BOU\xAC" "K\xED K\xDE\xD5";
const std::string kUtf8Name = "\xC5\xBDL\xC5\xA4OU\xC4\x8CK\xC3\x9D K\xC5\xAE\xC5\x87";
const std::string kWindows1250Name = "\x8EL\x8DOU\xC8K\xDD K\xD9\xD2";
// ŠŤŽ in ISO-8859-2 (A9 AB AE), in CP852 (E6 9B A6).
const std::string kIsoText = "\xA9\xAB\xAE";
const std::string kCp852Text = "\xE6\x9B\xA6";

std::string SoundFile(const std::string& text = "MZDA", const std::string& eol = "\r\n") {
    return std::string(kHeader) + eol + std::string(kCompany) + eol + std::string(kRecord) + eol + "TE:" + text + eol +
           std::string(kTrailer) + eol;
}

std::vector<Diagnosis> Diagnose(const std::string& data, std::size_t piece = 0) {
    DataDiagnoser diagnoser;
    if (piece == 0) {
        diagnoser.Feed(data);
    } else {
        for (std::size_t at = 0; at < data.size(); at += piece) diagnoser.Feed(std::string_view(data).substr(at, piece));
    }
    return diagnoser.Finish();
}

std::vector<Fault> Faults(const std::string& data) {
    FixedDateClock clock(test::kToday);
    CDataChecker checker(clock);
    test::FaultRecorder recorder;
    test::ScriptedServices ui;
    checker.SetFaultObserver(&recorder);
    checker.RunOnData(data, "TEST.DAT", 0, ui);
    return recorder.faults;
}

TEST(DiagnosesTest, EachSignWithItsEvidence) {
    const std::string crlf = SoundFile();
    const std::size_t headerEnd = kHeader.size();
    struct Case {
        const char* name;
        std::string data;
        std::vector<Diagnosis> expected;
    };
    const auto make = [](DiagnosisKind kind, std::int64_t count, std::int64_t line, std::int64_t offset) {
        Diagnosis diagnosis;
        diagnosis.kind = kind;
        diagnosis.count = count;
        diagnosis.firstLine = line;
        diagnosis.firstOffset = offset;
        return diagnosis;
    };
    const auto withFix = [](Diagnosis diagnosis, FixReason reason, DataConversion conversion) {
        diagnosis.fix = Fix{FixTier::Confirm, reason, {}, conversion};
        return diagnosis;
    };
    const auto withLetters = [](Diagnosis diagnosis, std::int64_t letters, std::int64_t valid) {
        diagnosis.letters = letters;
        diagnosis.lettersValidAfter = valid;
        return diagnosis;
    };
    const std::string lfFile = SoundFile("MZDA", "\n");
    const std::string textAt = std::string(kHeader) + "\r\n" + std::string(kCompany) + "\r\n" + std::string(kRecord) + "\r\nTE:";
    const Case cases[] = {
        {"sound", crlf, {}},
        {"letters in CP852", SoundFile(kCp852Name), {}},
        {"LF alone", SoundFile("MZDA", "\n"),
         {withFix(make(DiagnosisKind::LfLineEnds, 5, 1, static_cast<std::int64_t>(headerEnd)), FixReason::LfLineEnds,
                  DataConversion::LfLineEnds)}},
        // One line joined to the next by a lost CR: on line 3, where the CR went.
        {"one LF alone", SoundFile().erase(textAt.size() - 5, 1),
         {withFix(make(DiagnosisKind::LfLineEnds, 1, 3, static_cast<std::int64_t>(textAt.size() - 5)),
                  FixReason::LfLineEnds, DataConversion::LfLineEnds)}},
        {"CR alone", SoundFile("MZDA", "\r"), {make(DiagnosisKind::CrLineEnds, 5, 1, static_cast<std::int64_t>(headerEnd))}},
        {"UTF-8", SoundFile(kUtf8Name),
         {withFix(withLetters(make(DiagnosisKind::Utf8, 6, 4, static_cast<std::int64_t>(textAt.size())), 6, 6),
                  FixReason::CodePage, DataConversion::FromUtf8)}},
        {"Windows-1250", SoundFile(kWindows1250Name),
         {withFix(withLetters(make(DiagnosisKind::Windows1250, 4, 4, static_cast<std::int64_t>(textAt.size() + 2)), 4, 4),
                  FixReason::CodePage, DataConversion::FromWindows1250)}},
        {"ISO-8859-2", SoundFile(kIsoText),
         {withFix(withLetters(make(DiagnosisKind::Iso88592, 3, 4, static_cast<std::int64_t>(textAt.size())), 3, 3),
                  FixReason::CodePage, DataConversion::FromIso88592)}},
        {"byte-order mark", "\xEF\xBB\xBF" + crlf, {make(DiagnosisKind::ByteOrderMark, 1, 1, 0)}},
        {"tabs", SoundFile("MZDA\tA\t"), {make(DiagnosisKind::Tabs, 2, 4, static_cast<std::int64_t>(textAt.size() + 4))}},
        {"no trailer", crlf.substr(0, textAt.size() + 6),
         {make(DiagnosisKind::NoTrailer, 1, 4, static_cast<std::int64_t>(textAt.size() - 3))}},
        {"trailer then end-of-file bytes", crlf + "\x1A\x1A", {}},
        {"LF alone, the trailer without one", lfFile.substr(0, lfFile.size() - 1),
         {withFix(make(DiagnosisKind::LfLineEnds, 4, 1, static_cast<std::int64_t>(headerEnd)), FixReason::LfLineEnds,
                  DataConversion::LfLineEnds)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Diagnosis> found = Diagnose(c.data);
        ASSERT_EQ(found.size(), c.expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i], c.expected[i]) << KeyOf(found[i].kind);
        for (std::size_t piece : {1u, 2u, 7u}) EXPECT_EQ(Diagnose(c.data, piece), found) << "in pieces of " << piece;
    }
}

// A 1250 file whose bad bytes mostly make no letter is no code page: the
// diagnosis needs most of them to become allowed letters.
TEST(DiagnosesTest, StrayBytesAreNoCodePage) {
    EXPECT_TRUE(Diagnose(SoundFile("A\xB0\xB1\xDB")).empty());
    // Broken UTF-8 is no UTF-8.
    const std::vector<Diagnosis> broken = Diagnose(SoundFile("\xC5\xBD\xC5"));
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_NE(broken[0].kind, DiagnosisKind::Utf8);
}

// The conversions a diagnosis offers give the file whose only fault was the
// diagnosed one a file with none.
TEST(DiagnosesTest, ConversionsMendTheFile) {
    struct Case {
        const char* name;
        std::string data;
    };
    const Case cases[] = {
        {"LF alone", SoundFile(kCp852Name, "\n")},
        {"UTF-8", SoundFile(kUtf8Name)},
        {"Windows-1250", SoundFile(kWindows1250Name)},
        {"ISO-8859-2", SoundFile(kIsoText)},
        {"UTF-8 with LF alone", SoundFile(kUtf8Name, "\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Faults(c.data).empty());
        const std::vector<Diagnosis> diagnoses = Diagnose(c.data);
        const std::string mended = CorrectedData(c.data, {}, diagnoses, true);
        EXPECT_TRUE(Faults(mended).empty()) << mended;
        EXPECT_TRUE(Diagnose(mended).empty());
        // Fixes to confirm stay out unless asked for.
        EXPECT_EQ(CorrectedData(c.data, {}, diagnoses, false), c.data);
    }
    EXPECT_EQ(CorrectedData(SoundFile(kUtf8Name), {}, Diagnose(SoundFile(kUtf8Name)), true), SoundFile(kCp852Name));
    EXPECT_EQ(CorrectedData(SoundFile(kIsoText), {}, Diagnose(SoundFile(kIsoText)), true), SoundFile(kCp852Text));
    // A CR LF already there stays one.
    EXPECT_EQ(ConvertData("A\r\nB\nC\n", DataConversion::LfLineEnds), "A\r\nB\r\nC\r\n");
}

}  // namespace
}  // namespace lorvik
