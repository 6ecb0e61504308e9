// The words of an explanation: each part from its members, the data's bytes
// shown as their characters, sets read as ranges.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "base/TextCodec.h"
#include "engine/ExplainTexts.h"

namespace lorvik {
namespace {

// Fills explanations and diagnoses by hand, has the engine turn them into Czech words and compares
// the sentences, so a changed word, space or dash fails here. Each test sets the members its
// sentence needs and leaves the others at their defaults; several also check that a part with
// nothing to say stays an empty text. The words come back in code page 1250 while the literals
// here are UTF-8, so texts with Czech letters or typographic signs go through this conversion
// before they are compared.
std::string Utf8(const std::string& text) { return Cp1250ToUtf8(text); }

Basis PeriodBasis() {
    Basis basis;
    basis.kind = BasisKind::HeaderField;
    basis.field = "period";
    basis.place = LinePlace{1, 31, 4};
    basis.text = "2501";
    return basis;
}

TEST(ExplainTextsTest, ValueWithItsBasis) {
    Explanation explanation;
    explanation.kind = ExplainKind::Value;
    explanation.found.bytes = "2412";
    // The number equals the bytes, so the words don't repeat it in brackets; the next test has
    // "0000001" against "1" and gets "(číslo 1)".
    explanation.found.number = "2412";
    explanation.expected = "2501";
    explanation.basis = {PeriodBasis()};
    const ExplanationWords words = DescribeExplanation(explanation);
    EXPECT_EQ(Utf8(words.found), "Nalezeno: „2412“");
    // The basis stands twice: in brackets behind the expected value, and alone in its own part.
    EXPECT_EQ(Utf8(words.expected), "Má být: „2501“ (období 01.2025 v úvodní větě, řádek 1, sloupce 31–34)");
    EXPECT_EQ(Utf8(words.basis), "Základ: období 01.2025 v úvodní větě, řádek 1, sloupce 31–34");
    EXPECT_EQ(words.allowed, "");
    EXPECT_EQ(words.fix, "");
    // The short form keeps just the two quoted values and drops the basis.
    EXPECT_EQ(Utf8(FoundToExpected(explanation)), "„2412“ -> „2501“");
}

TEST(ExplainTextsTest, TrailerCountByRecordsWithUncountedLinesAndItsCause) {
    Explanation explanation;
    explanation.kind = ExplainKind::Value;
    explanation.found.bytes = "0000001";
    explanation.found.number = "1";
    Basis records;
    records.kind = BasisKind::Records;
    records.field = "credit_count";
    records.count = 1;
    // The last two digits are the fraction: 123456789 reads as 1 234 567,89 Kč.
    records.sum = "123456789";
    records.uncountedLines = {3, 17};
    explanation.basis = {records};
    explanation.causedBy = {FaultCause{Rule::B1, 17, 1}};
    const ExplanationWords words = DescribeExplanation(explanation);
    EXPECT_EQ(Utf8(words.found), "Nalezeno: „0000001“ (číslo 1)");
    EXPECT_EQ(Utf8(words.basis),
              "Základ: podle záznamů: 1 úhrada, součet 1 234 567,89 Kč; nezapočteny záznamy na řádcích 3, 17");
    EXPECT_EQ(Utf8(words.causedBy), "Tato chyba plyne z chyby na řádku 17 (B1).");
    // Czech counts take different noun forms for 1, for 2 to 4 and from 5 up, and the field
    // chooses the noun: "inkaso" for the debit fields, "záznam" when there is no field.
    for (const auto& [field, count, text] : std::vector<std::tuple<std::string, std::int64_t, std::string>>{
             {"debit_count", 2, "2 inkasa"}, {"debit_sum", 5, "5 inkas"}, {"debit_count", 1, "1 inkaso"},
             {"", 3, "3 záznamy"}}) {
        records.field = field;
        records.count = count;
        // Without a sum and uncounted lines the sentence has to end right after the noun, which
        // the comparison of the whole text checks.
        records.sum.clear();
        records.uncountedLines.clear();
        // The basis holds a copy of records, so it must be assigned again after each change.
        explanation.basis = {records};
        EXPECT_EQ(Utf8(DescribeExplanation(explanation).basis), "Základ: podle záznamů: " + text);
    }
}

TEST(ExplainTextsTest, SetsReadAsRanges) {
    Explanation explanation;
    explanation.kind = ExplainKind::OneOf;
    // A run becomes a range from three values on: 01 to 04 are joined, but the neighbours 09 and
    // 10 stay two quoted values, and so does the lone 07.
    explanation.allowed.values = {"01", "02", "03", "04", "07", "09", "10", "A"};
    EXPECT_EQ(Utf8(DescribeExplanation(explanation).allowed), "Přípustné: 01–04, „07“, „09“, „10“, „A“");
    explanation.kind = ExplainKind::NoneOf;
    explanation.allowed.values = {"0001", "0002", "0003"};
    EXPECT_EQ(Utf8(DescribeExplanation(explanation).allowed), "Přípustné je cokoli kromě: 0001–0003");
    explanation.kind = ExplainKind::Length;
    // Drops the values left from the NoneOf case, so that just the length limits are described.
    // Equal limits read as "přesně 63" instead of a span.
    explanation.allowed = Allowed{};
    explanation.allowed.minLength = 63;
    explanation.allowed.maxLength = 63;
    explanation.found.length = 64;
    explanation.found.lineEnd = LineEnd::CrLf;
    explanation.found.surplusBlanksOnly = true;
    const ExplanationWords words = DescribeExplanation(explanation);
    EXPECT_EQ(Utf8(words.allowed), "Přípustné: délka přesně 63 znaků");
    EXPECT_EQ(Utf8(words.found), "Nalezeno: řádek o délce 64 znaků, zakončený CR LF; navíc jsou jen mezery");
    // For a length fault the short form sets length against length, without quotation marks.
    EXPECT_EQ(Utf8(FoundToExpected(explanation)), "64 znaků -> 63 znaků");
}

TEST(ExplainTextsTest, RelationRowByItsKey) {
    Explanation explanation;
    explanation.kind = ExplainKind::Relation;
    explanation.allowed.values = {"11", "12", "13"};
    // The key tells which row of the table gave the allowed codes; its field names are turned into
    // Czech words and its values quoted.
    explanation.allowed.relationKey = {{"agenda_digit", "4"}, {"account_group", "07"}};
    Basis table;
    table.table = "agenda_group_code";
    explanation.basis = {table};
    const ExplanationWords words = DescribeExplanation(explanation);
    EXPECT_EQ(Utf8(words.allowed), "Přípustné: 11–13; pro číslici agendy „4“, účtovou skupinu „07“");
    EXPECT_EQ(Utf8(words.basis), "Základ: tabulka formátu: vazba agenda – účtová skupina – kód obratu");
}

TEST(ExplainTextsTest, CheckDigitArithmeticNamesNoDigit) {
    Explanation explanation;
    explanation.kind = ExplainKind::Check;
    explanation.found.bytes = "0001624019";
    // The words repeat the numbers given here. Divided by 11, 100 leaves 1, while 0 is required.
    explanation.allowed.check = CheckArithmetic{"0001624019", {6, 3, 7, 9, 10, 5, 8, 4, 2, 1}, 100, 11, 1, 0};
    explanation.hint = ExplainHint::CheckDigitUnknown;
    const ExplanationWords words = DescribeExplanation(explanation);
    EXPECT_EQ(Utf8(words.arithmetic),
              "Váhy 6, 3, 7, 9, 10, 5, 8, 4, 2, 1 číslic 0001624019 dávají vážený součet 100; zbytek po dělení 11 je 1, "
              "má být 0. Kterou číslici opravit, nelze určit: číslice, která jen projde kontrolou, by chybu skryla.");
    // No expected value is offered: changes to different digits could each satisfy the check, and
    // a guess would hide the error.
    EXPECT_EQ(words.expected, "");
    EXPECT_EQ(words.hint, "");  // the arithmetic says it already
    // Without the arithmetic the hint is said on its own.
    explanation.allowed.check.reset();
    // rfind with position 0 matches at the very start or not at all, so this pins the opening and
    // leaves the rest of the hint free.
    EXPECT_EQ(Utf8(DescribeExplanation(explanation).hint).rfind("Nápověda (jen odhad", 0), 0u);
}

TEST(ExplainTextsTest, DataBytesShownAsTheirLetters) {
    Explanation explanation;
    explanation.found.bytes = "TE:\xA7\xD8\r";  // ž, ě in CP852, then CR
    // A control byte has no letter to show, so CR appears as its hex value in square brackets.
    EXPECT_EQ(Utf8(DescribeExplanation(explanation).found), "Nalezeno: „TE:žě[0D]“");
    explanation.found.bytes.clear();
    // Empty bytes get words of their own instead of an empty pair of quotation marks.
    EXPECT_EQ(Utf8(DescribeExplanation(explanation).found), "Nalezeno: nic (data zde končí)");
}

TEST(ExplainTextsTest, FixWithItsTierAndTheTrailerWarning) {
    Explanation explanation;
    // The list of edits is empty, yet the sentence is complete: it comes from the tier and the
    // reason.
    explanation.fix = Fix{FixTier::Safe, FixReason::TrailerLineEnd, {}, DataConversion::None};
    EXPECT_EQ(Utf8(DescribeExplanation(explanation).fix),
              "Oprava (bezpečná oprava): připojit konec řádku (CR LF) za koncovou větu na konci dat.");
    explanation.fix = Fix{FixTier::Confirm, FixReason::TrailerFromRecords, {}, DataConversion::None};
    const std::string words = Utf8(DescribeExplanation(explanation).fix);
    EXPECT_EQ(words.rfind("Oprava (oprava k potvrzení): zapsat do koncové věty počet a součet ze záznamů.", 0), 0u);
    // The warning matters because rewriting the trailer from the records would cover up a lost or
    // doubled record.
    EXPECT_NE(words.find("ztracený nebo zdvojený záznam či chybějící díl souboru"), std::string::npos);
}

TEST(ExplainTextsTest, DiagnosisWithItsEvidence) {
    Diagnosis diagnosis;
    diagnosis.kind = DiagnosisKind::Utf8;
    diagnosis.count = 6;
    diagnosis.firstLine = 4;
    diagnosis.firstOffset = 130;
    diagnosis.letters = 6;
    // Five of the six letters become allowed ones after the conversion; this is the evidence the
    // sentence gives for the code page.
    diagnosis.lettersValidAfter = 5;
    diagnosis.fix = Fix{FixTier::Confirm, FixReason::CodePage, {}, DataConversion::FromUtf8};
    EXPECT_EQ(Utf8(DescribeDiagnosis(diagnosis)),
              "Písmena jsou zapsána v UTF-8 místo v kódové stránce CP852. Písmen v UTF-8: 6. Poprvé na řádku 4 "
              "(bajt 130). Znaků mimo povolená písmena CP852: 6, po převodu z nich povolených: 5. Oprava (oprava k "
              "potvrzení): převést písmena z jiné kódové stránky do CP852.");
}

}  // namespace
}  // namespace lorvik
