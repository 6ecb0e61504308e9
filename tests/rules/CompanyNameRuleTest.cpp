// The company-name line "NP:": its errors and the name it stores, trimmed
// and converted from CP852 for display.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Cp1250.h"
#include "support/RuleHarness.h"

namespace lorvik::test {
namespace {

constexpr std::string_view kP1 =
    "Název podniku je příliš krátký!\r\nDruhý řádek v souboru musí mít více než 4 znaky. Např.\r\nNP:Š"_w1250;
constexpr std::string_view kP2 =
    "Název podniku je příliš dlouhý!\r\nDélka druhého řádku v souboru může být maximálně 23 znaků. "
    "Příklad nejdelšího názvu\r\nNP:ŠPUNTANA012345678901"_w1250;
constexpr std::string_view kP3 = "Název podniku nezačíná znaky NP:"_w1250;
constexpr std::string_view kP4 =
    "V názvu podniku je jeden nebo více nepřípustných znaků.\r\nPrvní je v opisu dat označen vykřičníkem."_w1250;
constexpr std::string_view kP5 = "Název podniku musí obsahovat i jiné znaky než mezery."_w1250;

Fault P(Rule rule, std::string_view message, int column, int marks) {
    return ExpectedFault(rule, message, 2, column, marks);
}

// The CR is part of the line when the reader found one. A line without it was cut at the limit or
// ended with the data, and both give P2 on its last byte.
struct NameCase {
    const char* name;
    std::string line;  // as the reader delivers it with the limit of 24
    std::vector<Fault> faults;
    std::string stored;  // Windows-1250
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the structure.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class CompanyName : public ::testing::TestWithParam<NameCase> {};

TEST_P(CompanyName, FaultsAndStoredName) {
    const NameCase& c = GetParam();
    // A new harness for each case keeps a name stored by an earlier one out of the comparison; the
    // name is read only after the line has been judged.
    RuleHarness harness;
    EXPECT_EQ(harness.Judge(c.line, &CDataChecker::CheckCompanyName, 2), c.faults);
    EXPECT_EQ(DataCheckerTestAccess::CompanyName(harness.Checker()), c.stored);
}

// A hex escape takes in every hex digit after it, so literals such as "A\x1A" "B" are split to
// keep the B a character of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompanyName,
    ::testing::Values(
        NameCase{"ShortestName", "NP:A\r", {}, "A"},
        NameCase{"TwentyCharacters", "NP:ABCDEFGHIJ0123456789\r", {}, "ABCDEFGHIJ0123456789"},
        NameCase{"NoName", "NP:\r", {P(Rule::P1, kP1, 1, 4)}, ""},
        NameCase{"DataEnded", "", {P(Rule::P1, kP1, 1, 0)}, ""},
        NameCase{"TwentyOneCharactersCutByTheReader", "NP:ABCDEFGHIJ0123456789X", {P(Rule::P2, kP2, 24, 1)}, ""},
        NameCase{"LastLineWithoutLineEnd", "NP:FIRMA", {P(Rule::P2, kP2, 8, 1)}, ""},
        NameCase{"OtherTag", "XX:FIRMA\r", {P(Rule::P3, kP3, 1, 3)}, "FIRMA"},
        NameCase{"Tab", "NP:AB\tC\r", {P(Rule::P4, kP4, 6, 1)}, "AB\tC"},
        NameCase{"FirstBadByteOnly", "NP:A\x1A" "B\x87\r", {P(Rule::P4, kP4, 5, 1)}, "A\x1A" "B\xE7"},
        NameCase{"BoxDrawingByteConverted", "NP:A\xC4" "B\r", {P(Rule::P4, kP4, 5, 1)}, "A\xA6" "B"},
        NameCase{"SpacesOnly", "NP:   \r", {P(Rule::P5, kP5, 4, 3)}, ""},
        NameCase{"OtherTagAndSpacesOnly", "XP: \r", {P(Rule::P3, kP3, 1, 3), P(Rule::P5, kP5, 4, 1)}, ""},
        // CP852: 0xE6 is S with caron, 0xA7 z with caron, 0xD8 e with caron.
        NameCase{"TrimmedAndConverted", "NP:  \xE6KODA  \r", {}, std::string("ŠKODA"_w1250)},
        NameCase{"CzechLetters", "NP:\xA7" "\xD8" "\x85\r", {}, std::string("žěů"_w1250)},
        NameCase{"InnerSpacesKept", "NP: A  B \r", {}, "A  B"},
        NameCase{"OnlySpacesAreTrimmed", "NP:\t A\r", {P(Rule::P4, kP4, 4, 1)}, "\t A"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lorvik::test
