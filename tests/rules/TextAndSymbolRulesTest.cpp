// The text line "TE:" after each transaction record and the symbol lines
// "VK:", "VS:" and "SS:": their errors with column and marked stretch, and
// the messages joined from the symbol kind's name and tag.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Cp1250.h"
#include "rules/fast/SoundLines.h"
#include "support/RuleHarness.h"

namespace lorvik::test {
namespace {

// The _w1250 literals hold Windows-1250 bytes, the same encoding as the \xA7 character in the line
// cases, so the source text and the expected bytes differ for Czech letters.
constexpr std::string_view kT1 =
    "Očekávám řádek s textací.\r\nŘádek musí začínat znaky TE: a musí mít délku nejméně 4 znaky. Např.\r\nTE:M"_w1250;
constexpr std::string_view kT2 = "Očekávám řádek s textací, který musí začínat znaky TE:. Např.\r\nTE:MZDA"_w1250;
// The example is itself the longest line allowed: 3 bytes of tag, 4 of MZDA and 13 digits make 20.
// The case TwentyCharacters feeds in the same text and expects no fault.
constexpr std::string_view kT3 =
    "Textace je příliš dlouhá!\r\nDélka řádku může být maximálně 20 znaků. Příklad nejdelší textace\r\n"
    "TE:MZDA0123012345678"_w1250;
constexpr std::string_view kT4 =
    "V textaci je jeden nebo více nepřípustných znaků.\r\nPrvní je v opisu dat označen vykřičníkem."_w1250;

// The 4 is the line number of the fault and must equal the one given to Judge in the test body, or
// no expectation can match. Columns count from 1, and marks is the length of the marked stretch.
Fault T(Rule rule, std::string_view message, int column, int marks) {
    return ExpectedFault(rule, message, 4, column, marks);
}

struct LineCase {
    const char* name;
    std::string line;
    std::vector<Fault> faults;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Failures then show the case name.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class TextLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextLine, Faults) {
    RuleHarness harness;
    // Whole vectors are compared, so an extra fault or a different order fails as well.
    EXPECT_EQ(harness.Judge(GetParam().line, &CDataChecker::CheckTextLine, 4), GetParam().faults);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLine,
    ::testing::Values(
        LineCase{"Shortest", "TE:M\r", {}},
        LineCase{"TwentyCharacters", "TE:MZDA0123012345678\r", {}},
        LineCase{"CzechLetterAndPunctuation", "TE:MZDA \xA7" "/1.\r", {}},
        LineCase{"NoText", "TE:\r", {T(Rule::T1, kT1, 1, 4)}},
        LineCase{"DataEnded", "", {T(Rule::T1, kT1, 1, 0)}},
        LineCase{"ShortWithoutCr", "TE:", {T(Rule::T1, kT1, 1, 3)}},
        LineCase{"TwentyOneCharactersCutByTheReader", "TE:MZDA01230123456789", {T(Rule::T3, kT3, 21, 1)}},
        LineCase{"LastLineWithoutLineEnd", "TE:MZDA", {T(Rule::T3, kT3, 7, 1)}},
        LineCase{"OtherTag", "TX:MZDA\r", {T(Rule::T2, kT2, 1, 3)}},
        LineCase{"OtherTagAndTooLong", "TX:MZDA01230123456789", {T(Rule::T2, kT2, 1, 3), T(Rule::T3, kT3, 21, 1)}},
        LineCase{"TooLongStopsBeforeTheCharacterScan", "TE:\x01ZDA01230123456789", {T(Rule::T3, kT3, 21, 1)}},
        LineCase{"Tab", "TE:MZ\tDA\r", {T(Rule::T4, kT4, 6, 1)}},
        LineCase{"ControlByteFirstOnly", "TE:\x01Z\x02\r", {T(Rule::T4, kT4, 4, 1)}},
        LineCase{"OtherTagAndBadCharacter", "XE:A\x7F\r", {T(Rule::T2, kT2, 1, 3), T(Rule::T4, kT4, 5, 1)}},
        // A transaction record in the place of the text line, cut to 21 bytes.
        LineCase{"TransactionRecordInstead", std::string(kRecord.substr(0, 21)),
                 {T(Rule::T2, kT2, 1, 3), T(Rule::T3, kT3, 21, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tag includes its colon, since the messages and the test lines are joined from it directly.
struct SymbolKind {
    std::string name;  // Windows-1250
    std::string tag;
};

const SymbolKind kVk{std::string("Variabilní symbol 1"_w1250), "VK:"};
const SymbolKind kVs{std::string("Variabilní symbol 2"_w1250), "VS:"};
const SymbolKind kSs{std::string("Specifický symbol"_w1250), "SS:"};

// The example ends in a single digit because tag and digit make up the minimum of 4 characters.
std::string S1(const SymbolKind& k) {
    return k.name + std::string("\r\nŘádek musí začínat znaky "_w1250) + k.tag +
           std::string(" a musí mít délku nejméně 4 znaky. Např.\r\n"_w1250) + k.tag + "4";
}
// Unlike the other three messages, this one leaves out the kind's name and tells the kinds apart
// by the tag alone.
std::string S2(const SymbolKind& k) {
    return std::string("Očekávám řádek začínající znaky "_w1250) + k.tag + std::string(". Např.\r\n"_w1250) + k.tag +
           "0123";
}
// The limit of 13 is the 3 characters of the tag and ten digits, as in the example line.
std::string S3(const SymbolKind& k) {
    return k.name + std::string(" je příliš dlouhý!\r\nDélka řádku může být maximálně 13 znaků. "
                                "Příklad nejdelšího řádku:\r\n"_w1250) +
           k.tag + "0123456789";
}
std::string S4(const SymbolKind& k) {
    return k.name + std::string("\r\nV položce musí být pouze čísla.\r\nPrvní nečíselný znak je v opisu dat "
                                "označen vykřičníkem."_w1250);
}

Fault S(Rule rule, std::string_view message, int column, int marks) {
    return ExpectedFault(rule, message, 5, column, marks);
}

// Each call builds its own harness, so no fault carries over from one line to the next. The 5 must
// match the line number in S().
std::vector<Fault> JudgeSymbol(const SymbolKind& kind, std::string line) {
    RuleHarness harness;
    return harness.JudgeWith(std::move(line), 5, {},
                             [&kind](CDataChecker& c) { c.CheckSymbolLine(kind.name, kind.tag); });
}

TEST(SymbolLine, SoundLines) {
    EXPECT_EQ(JudgeSymbol(kVk, "VK:0123456789\r"), std::vector<Fault>{});
    EXPECT_EQ(JudgeSymbol(kVs, "VS:12\r"), std::vector<Fault>{});
    EXPECT_EQ(JudgeSymbol(kSs, "SS:1\r"), std::vector<Fault>{});
}

// The message is written out in full here, so that a mistake in the joining done by S3() cannot
// hide behind the same mistake in the expectation.
TEST(SymbolLine, SpelledOutExampleOfTooLong) {
    // Variable symbol 1, one digit too many.
    EXPECT_EQ(JudgeSymbol(kVk, "VK:01234567890\r"),
              std::vector<Fault>{S(Rule::S3,
                                   std::string("Variabilní symbol 1 je příliš dlouhý!\r\nDélka řádku může být "
                                               "maximálně 13 znaků. Příklad nejdelšího řádku:\r\nVK:0123456789"_w1250),
                                   14, 1)});
}

TEST(SymbolLine, FaultsOfEachKind) {
    for (const SymbolKind* kind : {&kVk, &kVs, &kSs}) {
        const SymbolKind& k = *kind;
        SCOPED_TRACE(k.tag);
        EXPECT_EQ(JudgeSymbol(k, k.tag + "\r"), std::vector<Fault>{S(Rule::S1, S1(k), 1, 4)});
        EXPECT_EQ(JudgeSymbol(k, ""), std::vector<Fault>{S(Rule::S1, S1(k), 1, 0)});
        // Eleven digits after the tag put the first surplus character at column 14.
        EXPECT_EQ(JudgeSymbol(k, k.tag + "01234567890\r"), std::vector<Fault>{S(Rule::S3, S3(k), 14, 1)});
        // Read with the record's limit of 64: judged on the first 14 bytes.
        EXPECT_EQ(JudgeSymbol(k, k.tag + "0123456789012345678901234567890\r"),
                  std::vector<Fault>{S(Rule::S3, S3(k), 14, 1)});
        // Six bytes without a CR count as too long although they are few, and the last byte is
        // marked.
        EXPECT_EQ(JudgeSymbol(k, k.tag + "123"), std::vector<Fault>{S(Rule::S3, S3(k), 6, 1)});  // no line end
        EXPECT_EQ(JudgeSymbol(k, k.tag + "12A4\r"), std::vector<Fault>{S(Rule::S4, S4(k), 6, 1)});
        // Both X and Y are wrong, but only the first non-digit is reported.
        EXPECT_EQ(JudgeSymbol(k, k.tag + "X23456789Y\r"), std::vector<Fault>{S(Rule::S4, S4(k), 4, 1)});
        EXPECT_EQ(JudgeSymbol(k, k.tag + " \r"), std::vector<Fault>{S(Rule::S4, S4(k), 4, 1)});
        // Another tag than the kind's (not in a run, where the loop matches the tag).
        EXPECT_EQ(JudgeSymbol(k, "XX:1\r"), std::vector<Fault>{S(Rule::S2, S2(k), 1, 3)});
        EXPECT_EQ(JudgeSymbol(k, "XX:12345678901\r"),
                  (std::vector<Fault>{S(Rule::S2, S2(k), 1, 3), S(Rule::S3, S3(k), 14, 1)}));
        EXPECT_EQ(JudgeSymbol(k, "XX:1A\r"), (std::vector<Fault>{S(Rule::S2, S2(k), 1, 3), S(Rule::S4, S4(k), 5, 1)}));
    }
}

// The run loop passes a sound symbol line without the rule: that shortcut
// must hold exactly the lines the rule finds nothing in, whatever their
// length, digits and end.
TEST(SymbolLine, ShortcutOfTheRunLoopAgreesWithTheRule) {
    // The fixed seed gives the same lines on each run, so a failure can be repeated.
    std::mt19937 random(852);
    // The digits stand twice to make 20 of the 26 bytes digits; otherwise few lines of several
    // characters would be sound.
    const std::string bytes = "0123456789" "0123456789" "A \r\n\x01\xA0";
    int soundCount = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string line = kVs.tag;
        // Lengths of 0 to 17 reach both sides of the limits, one digit and ten.
        const int lengthInBytes = static_cast<int>(random() % 18);
        for (int i = 0; i < lengthInBytes; ++i) line += bytes[random() % bytes.size()];
        if (random() % 2 == 0) line += '\r';
        // Lines as the reader hands them over: up to the first CR.
        line = line.substr(0, line.find('\r') == std::string::npos ? line.size() : line.find('\r') + 1);
        PaddedLine buffer;
        buffer = line;
        const bool isSound = JudgeSymbol(kVs, line).empty();
        // Equality covers both directions: a faulty line passed by the shortcut would lose its
        // faults, and a sound one refused would differ from the rule too.
        ASSERT_EQ(IsSoundSymbolLine(buffer.Padded()), isSound) << "line of " << line.size() << " bytes: " << line;
        soundCount += isSound;
    }
    // Without enough sound lines, a shortcut that refuses everything could agree with the rule by
    // chance.
    EXPECT_GT(soundCount, 1000);
}

}  // namespace
}  // namespace lorvik::test
