// The header record "UZ:": every error with its column and marked stretch,
// the values it leaves for the later rules and the protocol, and the two
// notices that depend on today's date.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/Cp1250.h"
#include "support/RuleHarness.h"

namespace lorvik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Feeds single header lines to CDataChecker::CheckHeader through RuleHarness and looks at three
// results: the faults that Judge returns, the message boxes the harness records, and the values
// left in the checker, read through DataCheckerTestAccess. The constants hold the expected message
// texts, and each is paired with its rule in the case tables. Most lines are made by overwriting
// part of the sound kHeader, so a case differs from a sound header only in the text it names.
// Today's date is fixed in the harness, because the period and both notices depend on it.
constexpr std::string_view kU1 =
    "Úvodní věta nemá správnou délku!\r\nPrvní řádek souboru musí mít přesně 43 znaků. Např.\r\n"
    "UZ:A000000111111111101670404070404640086500"_w1250;
// A wrong tag does not end the check: in the case ManyFaultsInOrder the faults of the later fields
// follow this one.
constexpr std::string_view kU2 = "Úvodní věta nezačíná znaky UZ:"_w1250;
constexpr std::string_view kU3 = "Příznak CRC může být pouze znak A nebo N!"_w1250;
// Only the first non-digit is marked: 0X0Y00 from column 5 on gives column 6 and one mark.
constexpr std::string_view kU4 =
    "V předčíslí sběrného účtu musí být pouze čísla.\r\nPrvní nečíselný znak je v opisu dat označen vykřičníkem."_w1250;
// Tested only when the prefix is all digits, so 00000X gives U4 without U5. The fault marks the
// whole prefix, as no single digit is to blame.
constexpr std::string_view kU5 = "Předčíslí sběrného účtu nesplňuje podmínku na modulo 11."_w1250;
constexpr std::string_view kU6 =
    "V čísle sběrného účtu musí být pouze čísla.\r\nPrvní nečíselný znak je v opisu dat označen vykřičníkem."_w1250;
// 1111111112 has the weighted sum 54 + 2 = 56, no multiple of 11. Its last digit is wrong too, so
// U7 and U8 are both expected.
constexpr std::string_view kU7 = "Číslo sběrného účtu nesplňuje podmínku na modulo 11."_w1250;
// Judged apart from the digit and modulo tests. 0000000019 passes modulo 11 with 2 + 9 = 11 and
// gets only U8, while 111111111X gets U6 and U8 for the same column 20.
constexpr std::string_view kU8 = "Sběrný účet musí končit číslicí 1."_w1250;
constexpr std::string_view kU9 =
    "V pořadovém čísle souboru musí být pouze čísla.\r\nPrvní nečíselný znak je v opisu dat označen vykřičníkem."_w1250;
// A non-digit, a missing day such as 250230 and month 13 all give this one fault, with the six
// characters of the date marked.
constexpr std::string_view kU10 = "V položce 'Datum vytvoření souboru' musí být datum ve tvaru RRMMDD."_w1250;
// Only for a non-digit in the period. Four digits that form no month, such as 2513, give U12
// instead.
constexpr std::string_view kU11 = "V položce 'Období' musí být datum ve tvaru RRMM."_w1250;
// The harness's default day lies in January 2025: 2502 passes as the next month and 2503 is
// refused.
constexpr std::string_view kU12 =
    "V položce období je špatné datum. Uvádí se ve tvaru RRMM\r\na je přípustný tento, minulý nebo následující měsíc."_w1250;
constexpr std::string_view kU13 =
    "V čísle podniku musí být pouze čísla.\r\nPrvní nečíselný znak je v opisu dat označen vykřičníkem."_w1250;
constexpr std::string_view kU14 =
    "V kódu obratu pro transakce typu 11 (úhrady) musí být pouze čísla.\r\n"
    "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250;
// For this account U15 stands in place of the general test: code 65, accepted elsewhere, gives U15
// alone.
constexpr std::string_view kU15 = "Pro sběrný účet 0204067311 musí být kódu obratu pro úhrady roven 63."_w1250;
// Code 63 is refused with this fault for other accounts, just as 30 is.
constexpr std::string_view kU16 = "V kódu obratu pro transakce typu 11 (úhrady) je nepřípustný kód obratu."_w1250;
constexpr std::string_view kU17 =
    "V kódu obratu pro transakce typu 32 (inkasa) musí být pouze čísla.\r\n"
    "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250;
constexpr std::string_view kU18 = "V kódu obratu pro transakce typu 32 (inkasa) je nepřípustný kód obratu."_w1250;
// Comes in addition to U18. For this account the collection code 63 gives both, while 41, a valid
// collection code, gives only U19.
constexpr std::string_view kU19 = "Pro sběrný účet 0204067311 musí být kód obratu pro inkasa roven 0."_w1250;
// Marks four characters from column 40, because the pair of codes is wrong and not one of them. It
// needs a readable collection code: 65 followed by X1 gives U17 alone.
constexpr std::string_view kU20 = "Pro úhrady s kódem obratu 65 musí být kód obratu inkas roven nule."_w1250;

// Needs more than 14 days: a file created on 7 April is still silent on 21 April and gives the
// notice on the 22nd.
constexpr std::string_view kOldFileNotice = "Soubor je starší než 14 dní, přesto bude zpracován."_w1250;
constexpr std::string_view kLastMonthNotice = "Soubor je z minulého měsíce. Přesto bude zpracován."_w1250;

// The line number is fixed at 1, as the header is the first line of a file. Columns count from 1,
// unlike the indexes of the field checks.
Fault U(Rule rule, std::string_view message, int column, int marks) {
    return ExpectedFault(rule, message, 1, column, marks);
}

// kHeader with text written from the 1-based column on, and its CR.
std::string HeaderWith(int column, std::string_view text) { return Put(kHeader, column, text) + "\r"; }

struct HeaderCase {
    const char* name;
    // Holds the line end as well, since the cases for the length rule vary exactly that.
    std::string line;
    // In the order of reporting; an empty list means the header is sound.
    std::vector<Fault> faults;
};

// GoogleTest finds this function through the namespace of HeaderCase and prints the name in place
// of the raw parameter.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderErrors : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderErrors, ReportsEachFaultWithItsColumnAndMarks) {
    RuleHarness harness;
    // Compares whole lists, so a fault that is extra, missing or out of order fails as well as one
    // with a wrong column.
    EXPECT_EQ(harness.Judge(GetParam().line, &CDataChecker::CheckHeader, 1), GetParam().faults);
    EXPECT_THAT(harness.ui.boxes, IsEmpty());  // a fresh file of this month: no notice
}

// Joined below with 23 more characters, it fills columns 11 to 43. Its weighted sum is 143, 13
// times 11, so these cases meet no modulo fault.
const std::string kCode63Account = "0204067311";

// A sound line has 44 bytes: 43 characters and the CR. The length fault marks as many characters
// as the data has bytes: 43 for 42 characters with CR, 44 when LF stands in place of CR, 0 for
// empty data. It is then the only fault, as the fields have no reliable places. From the tag on,
// faults are expected from left to right, and one bad field does not keep the others from being
// judged.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderErrors,
    ::testing::Values(
        HeaderCase{"Sound", std::string(kHeader) + "\r", {}},
        HeaderCase{"FortyTwoCharacters", std::string(kHeader.substr(0, 42)) + "\r", {U(Rule::U1, kU1, 1, 43)}},
        HeaderCase{"FortyFourCharactersArriveWithoutCr", std::string(kHeader) + "1", {U(Rule::U1, kU1, 1, 44)}},
        HeaderCase{"NoLineEndAtAll", std::string(kHeader), {U(Rule::U1, kU1, 1, 43)}},
        HeaderCase{"EmptyData", "", {U(Rule::U1, kU1, 1, 0)}},
        HeaderCase{"LfInsteadOfCr", std::string(kHeader) + "\n", {U(Rule::U1, kU1, 1, 44)}},
        HeaderCase{"WrongTag", HeaderWith(1, "UX:"), {U(Rule::U2, kU2, 1, 3)}},
        HeaderCase{"LowerCaseCrcFlag", HeaderWith(4, "a"), {U(Rule::U3, kU3, 4, 1)}},
        HeaderCase{"CrcFlagN", HeaderWith(4, "N"), {}},
        HeaderCase{"PrefixNonDigitNoModuloTest", HeaderWith(5, "00000X"), {U(Rule::U4, kU4, 10, 1)}},
        HeaderCase{"PrefixFirstNonDigitOnly", HeaderWith(5, "0X0Y00"), {U(Rule::U4, kU4, 6, 1)}},
        HeaderCase{"PrefixModulo", HeaderWith(5, "000001"), {U(Rule::U5, kU5, 5, 6)}},
        HeaderCase{"PrefixOfSymbolsAccountsPasses", HeaderWith(5, "994404"), {}},
        HeaderCase{"AccountModuloAndLastDigit", HeaderWith(11, "1111111112"),
                   {U(Rule::U7, kU7, 11, 10), U(Rule::U8, kU8, 20, 1)}},
        HeaderCase{"AccountNonDigitInLastPlace", HeaderWith(11, "111111111X"),
                   {U(Rule::U6, kU6, 20, 1), U(Rule::U8, kU8, 20, 1)}},
        HeaderCase{"AccountNonDigitInside", HeaderWith(11, "11X1111111"), {U(Rule::U6, kU6, 13, 1)}},
        HeaderCase{"AccountPassesModuloButEndsIn9", HeaderWith(11, "0000000019"), {U(Rule::U8, kU8, 20, 1)}},
        HeaderCase{"SequenceNumber", HeaderWith(21, "00A1"), {U(Rule::U9, kU9, 23, 1)}},
        HeaderCase{"CreationDateNoSuchDay", HeaderWith(25, "250230"), {U(Rule::U10, kU10, 25, 6)}},
        HeaderCase{"CreationDateNonDigit", HeaderWith(25, "2501X5"), {U(Rule::U10, kU10, 25, 6)}},
        HeaderCase{"CreationDateMonth13", HeaderWith(25, "251301"), {U(Rule::U10, kU10, 25, 6)}},
        HeaderCase{"PeriodNonDigit", HeaderWith(31, "25A1"), {U(Rule::U11, kU11, 31, 4)}},
        HeaderCase{"PeriodMonth13", HeaderWith(31, "2513"), {U(Rule::U12, kU12, 31, 4)}},
        HeaderCase{"PeriodTwoMonthsAhead", HeaderWith(31, "2503"), {U(Rule::U12, kU12, 31, 4)}},
        HeaderCase{"PeriodNextMonth", HeaderWith(31, "2502"), {}},
        HeaderCase{"CompanyNumber", HeaderWith(35, "640X8"), {U(Rule::U13, kU13, 38, 1)}},
        HeaderCase{"PaymentCodeNonDigit", HeaderWith(40, "1A"), {U(Rule::U14, kU14, 41, 1)}},
        HeaderCase{"PaymentCodeNotAPaymentCode", HeaderWith(40, "30"), {U(Rule::U16, kU16, 40, 2)}},
        HeaderCase{"PaymentCode63OnlyForItsAccount", HeaderWith(40, "63"), {U(Rule::U16, kU16, 40, 2)}},
        HeaderCase{"CollectionCodeNonDigit", HeaderWith(42, "X1"), {U(Rule::U17, kU17, 42, 1)}},
        HeaderCase{"CollectionCodeNotACollectionCode", HeaderWith(42, "50"), {U(Rule::U18, kU18, 42, 2)}},
        HeaderCase{"Code65WithCollectionCode", HeaderWith(40, "6541"), {U(Rule::U20, kU20, 40, 4)}},
        HeaderCase{"Code65WithCollectionCode0", HeaderWith(40, "6500"), {}},
        HeaderCase{"Code65WithBadCollectionCodeNoU20", HeaderWith(40, "65X1"), {U(Rule::U17, kU17, 42, 1)}},
        HeaderCase{"Code63AccountSound", HeaderWith(11, kCode63Account + "0001250115250164008" + "6300"), {}},
        HeaderCase{"Code63AccountWithCode65", HeaderWith(11, kCode63Account + "0001250115250164008" + "6500"),
                   {U(Rule::U15, kU15, 40, 2)}},
        HeaderCase{"Code63AccountWithCollectionCode", HeaderWith(11, kCode63Account + "0001250115250164008" + "6341"),
                   {U(Rule::U19, kU19, 42, 2)}},
        HeaderCase{"Code63AccountWithCollectionCode63",
                   HeaderWith(11, kCode63Account + "0001250115250164008" + "6363"),
                   {U(Rule::U18, kU18, 42, 2), U(Rule::U19, kU19, 42, 2)}},
        HeaderCase{"ManyFaultsInOrder", "XZ:" "a" "00000X" "111111111X" "00A1" "250230" "2513" "640X8" "1A" "X1" "\r",
                   {U(Rule::U2, kU2, 1, 3), U(Rule::U3, kU3, 4, 1), U(Rule::U4, kU4, 10, 1),
                    U(Rule::U6, kU6, 20, 1), U(Rule::U8, kU8, 20, 1), U(Rule::U9, kU9, 23, 1),
                    U(Rule::U10, kU10, 25, 6), U(Rule::U12, kU12, 31, 4), U(Rule::U13, kU13, 38, 1),
                    U(Rule::U14, kU14, 41, 1), U(Rule::U17, kU17, 42, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The codes are kept as numbers and the other fields as text, so the leading zeros of 0001
// survive.
TEST(HeaderValues, SoundHeaderLeavesAllValues) {
    RuleHarness harness;
    harness.Judge(std::string(kHeader) + "\r", &CDataChecker::CheckHeader, 1);
    const CDataChecker& checker = harness.Checker();
    EXPECT_EQ(DataCheckerTestAccess::PoolingAccount(checker), "1111111111");
    EXPECT_EQ(DataCheckerTestAccess::FileSeqNo(checker), "0001");
    EXPECT_EQ(DataCheckerTestAccess::CreationDate(checker), "250115");
    EXPECT_EQ(DataCheckerTestAccess::Period(checker), "2501");
    EXPECT_EQ(DataCheckerTestAccess::PaymentTurnoverCode(checker), 31);
    EXPECT_EQ(DataCheckerTestAccess::CollectionTurnoverCode(checker), 41);
    EXPECT_FALSE(DataCheckerTestAccess::SymbolExemption(checker));
}

// The literals are split field by field and add up to the 43 characters and CR that the length
// rule wants, so the fields are really judged.
TEST(HeaderValues, FaultyFieldsAreNotStoredButRefusedCodesAre) {
    RuleHarness harness;
    // Bad account digits, sequence number, creation date and period; codes 30 and 50 refused.
    harness.Judge("UZ:" "A" "000000" "11111X1111" "00A1" "250230" "2513" "64008" "30" "50" "\r",
                  &CDataChecker::CheckHeader, 1);
    const CDataChecker& checker = harness.Checker();
    EXPECT_EQ(DataCheckerTestAccess::PoolingAccount(checker), "11111X1111");  // stored whatever it holds
    EXPECT_EQ(DataCheckerTestAccess::FileSeqNo(checker), "");
    EXPECT_EQ(DataCheckerTestAccess::CreationDate(checker), "");
    EXPECT_EQ(DataCheckerTestAccess::Period(checker), "");
    // Code 30 is refused with U16 and 50 with U18, yet both are numbers and are kept for later
    // use.
    EXPECT_EQ(DataCheckerTestAccess::PaymentTurnoverCode(checker), 30);
    EXPECT_EQ(DataCheckerTestAccess::CollectionTurnoverCode(checker), 50);
}

// An unreadable code is left at -1. It cannot be 0, because 0 is a valid collection code.
TEST(HeaderValues, NonDigitCodesStayAbsent) {
    RuleHarness harness;
    harness.Judge(HeaderWith(40, "1AX1"), &CDataChecker::CheckHeader, 1);
    EXPECT_EQ(DataCheckerTestAccess::PaymentTurnoverCode(harness.Checker()), -1);
    EXPECT_EQ(DataCheckerTestAccess::CollectionTurnoverCode(harness.Checker()), -1);
}

TEST(HeaderValues, LengthErrorStoresNothing) {
    RuleHarness harness;
    // 43 characters without the CR. The length test comes before any value is taken, so even the
    // account, otherwise stored whatever it holds, is not set.
    harness.Judge(std::string(kHeader), &CDataChecker::CheckHeader, 1);
    EXPECT_EQ(DataCheckerTestAccess::PoolingAccount(harness.Checker()), "");
    EXPECT_EQ(DataCheckerTestAccess::PaymentTurnoverCode(harness.Checker()), -1);
}

TEST(HeaderValues, SymbolExemptionByThePoolingAccountAlone) {
    RuleHarness harness;
    // The text fills prefix and account, columns 5 to 20. The account passes modulo 11 with the
    // sum 154 and ends in 1.
    harness.Judge(HeaderWith(5, "0000000207046321"), &CDataChecker::CheckHeader, 1);
    EXPECT_TRUE(DataCheckerTestAccess::SymbolExemption(harness.Checker()));
    harness.Judge(HeaderWith(5, "0000190207046321"), &CDataChecker::CheckHeader, 1);  // the prefix plays no part
    EXPECT_TRUE(DataCheckerTestAccess::SymbolExemption(harness.Checker()));
    // Another account through the same harness must end without the exemption that the two headers
    // before it had.
    harness.Judge(HeaderWith(5, "0000001111111111"), &CDataChecker::CheckHeader, 1);
    EXPECT_FALSE(DataCheckerTestAccess::SymbolExemption(harness.Checker()));
}

// The example header of the length message, created 7 April 2004 for the
// period April 2004, judged on different days.
struct NoticeCase {
    const char* name;
    LocalDate today;
    // The expected texts in the order shown. The creation date stands before the period in the
    // header, so the notice about age comes first.
    std::vector<std::string_view> notices;
    // True where period 0404 is neither this, the last nor the next month; U12 is then the only
    // fault.
    bool periodRefused;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class HeaderNotices : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(HeaderNotices, DependOnTodaysDate) {
    const NoticeCase& c = GetParam();
    // The day has to be given when the harness is built, before the header is judged.
    RuleHarness harness(c.today);
    const auto faults =
        harness.Judge("UZ:A000000111111111101670404070404640086500\r", &CDataChecker::CheckHeader, 1);
    if (c.periodRefused) {
        EXPECT_THAT(faults, ElementsAre(U(Rule::U12, kU12, 31, 4)));
    } else {
        EXPECT_THAT(faults, IsEmpty());
    }
    std::vector<std::string_view> shown;
    for (const auto& box : harness.ui.boxes) {
        EXPECT_EQ(box.buttons, MsgButtons::Ok);
        EXPECT_EQ(box.icon, MsgIcon::Information);
        // Keeps views of the recorded texts, which is sound because the harness outlives the list
        // and shows nothing more.
        shown.push_back(box.text);
    }
    EXPECT_EQ(shown, c.notices);
    // The creation date is stored also when it is old.
    EXPECT_EQ(DataCheckerTestAccess::CreationDate(harness.Checker()), "040407");
}

// Period 0404 is the next month in March, this month in April and the last month in May, so it is
// refused on 29 February and again from 1 June. The age is judged separately: before 7 April the
// creation date lies in the future and gives no notice, and from 22 April on the notice appears
// even where the period is refused.
INSTANTIATE_TEST_SUITE_P(
    Days, HeaderNotices,
    ::testing::Values(NoticeCase{"BeforeMarch2004", {2004, 2, 29}, {}, true},
                      NoticeCase{"FirstOfMarch", {2004, 3, 1}, {}, false},
                      NoticeCase{"FourteenDaysAfterCreation", {2004, 4, 21}, {}, false},
                      NoticeCase{"FifteenDaysAfterCreation", {2004, 4, 22}, {kOldFileNotice}, false},
                      NoticeCase{"EndOfApril", {2004, 4, 30}, {kOldFileNotice}, false},
                      NoticeCase{"FirstOfMay", {2004, 5, 1}, {kOldFileNotice, kLastMonthNotice}, false},
                      NoticeCase{"EndOfMay", {2004, 5, 31}, {kOldFileNotice, kLastMonthNotice}, false},
                      NoticeCase{"FirstOfJune", {2004, 6, 1}, {kOldFileNotice}, true},
                      NoticeCase{"YearsLater", {2025, 1, 20}, {kOldFileNotice}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The period 2506 is this month, so it adds neither a fault nor a notice. Were the age computed
// regardless, date arithmetic could roll 30 February over to 2 March, an old date, and a box would
// appear.
TEST(HeaderNotices, InvalidCreationDateGivesNoNotice) {
    // February 2025 lies months before today, but 30 February is no date.
    RuleHarness harness({2025, 6, 1});
    EXPECT_THAT(harness.Judge(HeaderWith(25, "2502302506"), &CDataChecker::CheckHeader, 1),
                ElementsAre(U(Rule::U10, kU10, 25, 6)));
    EXPECT_THAT(harness.ui.boxes, IsEmpty());
}

}  // namespace
}  // namespace lorvik::test
