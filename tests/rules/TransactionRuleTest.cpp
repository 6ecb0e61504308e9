// The transaction record "BZ:": every error with its column and marked
// stretch, the account rules of the home bank, and what a record adds to
// the run's totals and to the rows of the recapitulation.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Cp1250.h"
#include "support/RuleHarness.h"

namespace lorvik::test {
namespace {

// Judges single transaction records with CDataChecker::CheckTransaction, first for the faults they
// raise and then for what they add to the totals. Records are made by RecordWith, which overwrites
// columns of the sound kRecord, and WithHeader plants the state that the header rules would
// otherwise have left in the checker. The two parameterized suites compare complete fault lists,
// so an extra, missing or reordered fault fails the case. The TransactionTotals tests mostly go
// through Judge, which reads the totals of the run and finds the one recapitulation row that
// received the record.
constexpr std::string_view kB1 =
    "Běžná věta musí mít přesně 63 znaků na jednom řádku. Např.\r\n"
    "BZ:110000000000001000404070000100000001111111111800002101910138"_w1250;
constexpr std::string_view kB2 = "Běžná věta nezačíná znaky BZ:"_w1250;
constexpr std::string_view kB3 = "Typ transakce může být pouze 11 nebo 32."_w1250;
constexpr std::string_view kB4 = "Uvedený typ transakce má v úvodní větě nulový kód obratu."_w1250;
constexpr std::string_view kB5 = "V částce se musí vyskytovat pouze čísla."_w1250;
constexpr std::string_view kB6 = "V položce 'Datum transakce' musí být datum ve tvaru RRMMDD."_w1250;
// The period is part of the text, so this constant fits only cases whose header keeps the default
// 2501.
constexpr std::string_view kB7 = "Rok a měsíc v datumu transakce se musí shodovat s obdobím '2501' (RRMM) v úvodní větě."_w1250;
constexpr std::string_view kB8 = "V kódu banky se musí vyskytovat pouze čísla."_w1250;
constexpr std::string_view kB9 = "V předčíslí účtu klienta se musí vyskytovat pouze čísla."_w1250;
constexpr std::string_view kB10 = "Předčíslí účtu klienta nesplňuje podmínku na modulo 11."_w1250;
constexpr std::string_view kB11 = "V čísle účtu klienta musí být pouze čísla."_w1250;
constexpr std::string_view kB12 = "Číslo účtu klienta nesplňuje podmínku na modulo 11."_w1250;
constexpr std::string_view kB13 = "Číslo účtu klienta nesmí být nula."_w1250;
constexpr std::string_view kB14 = "Ve specifickém symbolu musí být pouze čísla."_w1250;
constexpr std::string_view kB15 = "V konstantním symbolu u čísla účtu klienta musí být pouze čísla."_w1250;
// The same message serves two lists of forbidden symbols, one applied to the home bank and one to
// other banks as well.
constexpr std::string_view kB16 = "V transakci je nepovolený konstantní symbol."_w1250;
constexpr std::string_view kB17 = "Z čísla účtu nelze zjistit agendu."_w1250;
constexpr std::string_view kB18 = "Inkasa jsou povolena pouze pro lemvové a běžné účty."_w1250;
constexpr std::string_view kB19 = "Pro uvedený účet klienta musí být specifický symbol nenulový."_w1250;
constexpr std::string_view kB20 = "Specifický symbol účtu nesplňuje podmínku na modulo 10."_w1250;
constexpr std::string_view kB21 = "Je porušena vazba Agenda-Účtová skupina-Kód obratu."_w1250;
constexpr std::string_view kB22 = "Je porušena vazba Typ transakce-Okres-Agenda."_w1250;
// Renumbered accounts have their own relation messages, B23 and B24, in place of B21.
constexpr std::string_view kB23 = "U přečíslovaného vkladového účtu je porušena vazba Agenda-Kód obratu."_w1250;
constexpr std::string_view kB24 = "U přečíslovaného lemvového účtu je porušena vazba Agenda-Kód obratu."_w1250;
constexpr std::string_view kB25 = "Specifický symbol u lemvového účtu musí začínat třemi nulami."_w1250;
constexpr std::string_view kB26 = "Předčíslí čísla účtu musí být pro lemvo a vklady nulové."_w1250;

// The 3 must stay equal to the one the tests hand to Judge, since it is part of the fault that is
// compared.
Fault B(Rule rule, std::string_view message, int column, int marks) {
    return ExpectedFault(rule, message, 3, column, marks);
}

// What the header rules left for the transaction rules.
struct HeaderState {
    // Compared with the first four digits of the transaction date. An empty string means no stored
    // period, and the comparison is skipped.
    std::string period = "2501";
    // Turnover code used for type 11 records. Zero is a fault, B4, whereas -1 means the code is
    // absent: then neither B4 nor the account relations are reported.
    int payment = 31;
    // The same for type 32. A zero here does not disturb a type 11 record, which is why some cases
    // below pass 65 and 0.
    int collection = 41;
    // Lifts the rules for a zero specific symbol (B19) and for modulo 10 (B20), but not the three
    // leading zeros required by B25.
    bool exemption = false;
};

// The header is captured by value because the returned callback outlives this function's
// parameter.
RuleHarness::Prepare WithHeader(HeaderState header) {
    return [header](CDataChecker& checker) {
        DataCheckerTestAccess::SetPeriod(checker, header.period);
        DataCheckerTestAccess::SetTurnoverCodes(checker, header.payment, header.collection);
        DataCheckerTestAccess::SetSymbolExemption(checker, header.exemption);
    };
}

// The sound record with text written from the 1-based column on, and its CR.
std::string RecordWith(int column, std::string_view text) { return Put(kRecord, column, text) + "\r"; }
// A text may run over several fields: sixteen digits from column 34 replace both the prefix and
// the account number.
std::string RecordWith(int column, std::string_view text, int column2, std::string_view text2) {
    return Put(Put(kRecord, column, text), column2, text2) + "\r";
}
// The changes are applied from the first pair to the last, so where stretches overlap the later
// text wins.
std::string RecordWith(int column, std::string_view text, int column2, std::string_view text2, int column3,
                       std::string_view text3) {
    return Put(Put(Put(kRecord, column, text), column2, text2), column3, text3) + "\r";
}

// Column of the fields: type 4, amount 6, date 21, bank code 27, prefix 34,
// account number 40, specific symbol 50, constant symbol 60.
struct RecordCase {
    // Becomes part of the test name, so it must be unique within its suite and hold only letters,
    // digits and underscores.
    const char* name;
    // The line as the checker receives it, with its CR unless the case is about the line end.
    std::string line;
    std::vector<Fault> faults;
    // The default lets most cases leave the header out.
    HeaderState header = {};
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// record. It has to stay in the namespace of RecordCase.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class TransactionRecord : public ::testing::TestWithParam<RecordCase> {};

// The harness is new for each case, so no fault, total or date carries over from one record to the
// next.
TEST_P(TransactionRecord, Faults) {
    const RecordCase& c = GetParam();
    RuleHarness harness;
    EXPECT_EQ(harness.Judge(c.line, &CDataChecker::CheckTransaction, 3, WithHeader(c.header)), c.faults);
}

// A wrong length or a misplaced CR gives B1 alone, with all received characters marked. Later
// faults do not stop the record: a refused type still lets the X in column 10 be found. Amount,
// bank code, prefix, account and symbols mark just the offending character, while type and date
// are marked whole, and a date outside the period marks its four digits of year and month. For
// modulo 11 the Czech weights 6, 3, 7, 9, 10, 5, 8, 4, 2, 1 give 122 for account 0001624019, which
// 11 does not divide; 0001624018 would give 121.
INSTANTIATE_TEST_SUITE_P(
    FieldRules, TransactionRecord,
    ::testing::Values(
        RecordCase{"SoundPayment", std::string(kRecord) + "\r", {}},
        RecordCase{"SoundCollection", RecordWith(4, "32"), {}},
        RecordCase{"LongLineCutByTheReader", std::string(kRecord) + "1", {B(Rule::B1, kB1, 1, 64)}},
        RecordCase{"ShortLine", "BZ:11\r", {B(Rule::B1, kB1, 1, 6)}},
        RecordCase{"CrNotLast", std::string(kRecord.substr(0, 62)) + "\r8", {B(Rule::B1, kB1, 1, 64)}},
        RecordCase{"OtherTag", RecordWith(1, "BX:"), {B(Rule::B2, kB2, 1, 3)}},
        RecordCase{"Type12", RecordWith(4, "12"), {B(Rule::B3, kB3, 4, 2)}},
        RecordCase{"TypeNonDigit", RecordWith(4, "1X"), {B(Rule::B3, kB3, 4, 2)}},
        RecordCase{"TypeRefusedOtherFieldsStillJudged", RecordWith(4, "00", 6, "0000X"),
                   {B(Rule::B3, kB3, 4, 2), B(Rule::B5, kB5, 10, 1)}},
        RecordCase{"PaymentCodeZero", std::string(kRecord) + "\r",
                   {B(Rule::B4, kB4, 4, 2), B(Rule::B21, kB21, 40, 10)}, {"2501", 0, 41}},
        RecordCase{"CollectionCodeZero", RecordWith(4, "32"),
                   {B(Rule::B4, kB4, 4, 2), B(Rule::B21, kB21, 40, 10)}, {"2501", 31, 0}},
        RecordCase{"PaymentCodeAbsent", std::string(kRecord) + "\r", {}, {"2501", -1, 41}},
        RecordCase{"AmountNonDigit", RecordWith(6, "00000000001234X"), {B(Rule::B5, kB5, 20, 1)}},
        RecordCase{"DateNoSuchDay", RecordWith(21, "250230"), {B(Rule::B6, kB6, 21, 6)}},
        RecordCase{"DateNonDigit", RecordWith(21, "25O115"), {B(Rule::B6, kB6, 21, 6)}},
        RecordCase{"DateOutsideThePeriod", RecordWith(21, "250215"), {B(Rule::B7, kB7, 21, 4)}},
        RecordCase{"DateWithoutStoredPeriod", RecordWith(21, "250215"), {}, {"", 31, 41}},
        RecordCase{"BankCodeNonDigit", RecordWith(27, "00004X0", 60, "0178"), {B(Rule::B8, kB8, 32, 1)}},
        RecordCase{"HomeBankForbiddenSymbol", RecordWith(60, "0178"), {B(Rule::B16, kB16, 60, 4)}},
        RecordCase{"GeneralForbiddenSymbol", RecordWith(27, "0000100", 60, "1178"), {B(Rule::B16, kB16, 60, 4)}},
        RecordCase{"HomeBankListNotForOtherBanks", RecordWith(27, "0000100", 60, "0178"), {}},
        RecordCase{"PrefixNonDigit", RecordWith(34, "00000X"), {B(Rule::B9, kB9, 39, 1)}},
        RecordCase{"PrefixModulo", RecordWith(34, "000001"), {B(Rule::B10, kB10, 34, 6)}},
        RecordCase{"AccountNonDigit", RecordWith(40, "00016X4018"), {B(Rule::B11, kB11, 45, 1)}},
        RecordCase{"AccountModulo", RecordWith(40, "0001624019"), {B(Rule::B12, kB12, 40, 10)}},
        RecordCase{"AccountZero", RecordWith(40, "0000000000"), {B(Rule::B13, kB13, 40, 10)}},
        RecordCase{"SpecificSymbolNonDigit", RecordWith(50, "00000000X3"), {B(Rule::B14, kB14, 58, 1)}},
        RecordCase{"ConstantSymbolNonDigit", RecordWith(60, "03X8"), {B(Rule::B15, kB15, 62, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// These account numbers satisfy modulo 11, so that only the account rules can object: 0000000019
// gives 1 * 2 + 9 = 11. The rules need a home bank code and a nonzero account; otherwise nothing
// beyond the basic fault is expected. Prefix 994404 escapes both the agenda rule B17 and the zero
// prefix rule B26. Relations are skipped when the type is refused or its code is absent. Expected
// faults stand in the order of the rules, which is not always that of the columns: B17 at column
// 40 comes before B18 at column 4.
INSTANTIATE_TEST_SUITE_P(
    AccountRules, TransactionRecord,
    ::testing::Values(
        RecordCase{"Undetermined", RecordWith(40, "0000000019"), {B(Rule::B17, kB17, 40, 10)}},
        RecordCase{"UndeterminedCollection", RecordWith(4, "32", 40, "0000000019"),
                   {B(Rule::B17, kB17, 40, 10), B(Rule::B18, kB18, 4, 2)}},
        RecordCase{"OtherBankNoAccountRules", RecordWith(27, "0000100", 40, "0000000019"), {}},
        RecordCase{"OtherBankCollection", RecordWith(4, "32", 27, "0000100" "000000" "0000000019"), {}},
        RecordCase{"LemvoWithPrefix", RecordWith(34, "000019"), {B(Rule::B26, kB26, 34, 6)}},
        RecordCase{"SymbolsAccount", RecordWith(34, "9944040000000019"), {}},
        RecordCase{"SymbolsAccountCollection", RecordWith(4, "32", 34, "9944040001624018"), {}},
        RecordCase{"SymbolNotModulo10AndNotLemvoForm", RecordWith(50, "1000000003"),
                   {B(Rule::B20, kB20, 50, 10), B(Rule::B25, kB25, 50, 3)}},
        RecordCase{"SymbolZero", RecordWith(50, "0000000000"), {B(Rule::B19, kB19, 50, 10)}},
        RecordCase{"SymbolZeroExempt", RecordWith(50, "0000000000"), {}, {"2501", 31, 41, true}},
        RecordCase{"LemvoFormNotExempt", RecordWith(50, "1000000003"), {B(Rule::B25, kB25, 50, 3)},
                   {"2501", 31, 41, true}},
        RecordCase{"SymbolNonDigitSkipsSymbolRules", RecordWith(50, "X000000003"), {B(Rule::B14, kB14, 50, 1)}},
        RecordCase{"LemvoGroupNot16", RecordWith(40, "0001528018"), {B(Rule::B21, kB21, 40, 10)}},
        RecordCase{"LemvoWithCodeAbsentSkipsRelations", RecordWith(40, "0001528018"), {}, {"2501", -1, 41}},
        RecordCase{"LemvoWithTypeRefusedSkipsRelations", RecordWith(4, "12", 40, "0001528018"),
                   {B(Rule::B3, kB3, 4, 2)}},
        RecordCase{"CurrentAccountAgenda7Collection", RecordWith(4, "32", 40, "0000050008"),
                   {B(Rule::B18, kB18, 4, 2), B(Rule::B22, kB22, 40, 10)}},
        RecordCase{"CurrentAccountAgenda7PaymentDistrict00", RecordWith(40, "0000050008"), {B(Rule::B22, kB22, 40, 10)}},
        RecordCase{"DepositOfFirstKind", RecordWith(40, "0000103018"), {}, {"2501", 65, 0}},
        RecordCase{"DepositCollection", RecordWith(4, "32", 40, "0000103018"),
                   {B(Rule::B18, kB18, 4, 2), B(Rule::B21, kB21, 40, 10), B(Rule::B22, kB22, 40, 10)},
                   {"2501", 65, 41}},
        RecordCase{"DepositWithCode31", RecordWith(40, "0000103018"), {B(Rule::B21, kB21, 40, 10)}},
        RecordCase{"RenumberedDepositWithCode31", RecordWith(40, "0000000190"), {B(Rule::B23, kB23, 40, 10)}},
        RecordCase{"RenumberedDepositWithCode65", RecordWith(40, "0000000190"), {}, {"2501", 65, 0}},
        RecordCase{"RenumberedDepositWithPrefix", RecordWith(34, "0000190000000190"),
                   {B(Rule::B23, kB23, 40, 10), B(Rule::B26, kB26, 34, 6)}},
        RecordCase{"RenumberedLemvo", RecordWith(40, "0000000043"), {}},
        RecordCase{"RenumberedLemvoWithRefusedCode", RecordWith(40, "0000000043"), {B(Rule::B24, kB24, 40, 10)},
                   {"2501", 30, 41}},
        RecordCase{"RenumberedLemvoWithCodeZero", RecordWith(40, "0000000043"),
                   {B(Rule::B4, kB4, 4, 2), B(Rule::B24, kB24, 40, 10)}, {"2501", 0, 41}},
        RecordCase{"LoanAccountAgenda8", RecordWith(40, "0000001169"), {}},
        RecordCase{"CardAccountCollection", RecordWith(4, "32", 40, "0000000174"), {B(Rule::B18, kB18, 4, 2)}},
        RecordCase{"AccountZeroSkipsAccountRules", RecordWith(4, "32", 34, "0000190000000000"),
                   {B(Rule::B13, kB13, 40, 10)}},
        RecordCase{"BankCodeNonDigitSkipsAccountRules", RecordWith(27, "X000450", 40, "0000000019"),
                   {B(Rule::B8, kB8, 27, 1)}},
        RecordCase{"FaultsInOrderOfTheColumns", RecordWith(4, "32", 21, "250215", 34, "000019"),
                   {B(Rule::B7, kB7, 21, 4), B(Rule::B26, kB26, 34, 6)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The message must quote the period of the header in force, here 2412, and not a fixed text.
TEST(TransactionRecord, PeriodQuotedInTheDateMessage) {
    RuleHarness harness;
    const auto faults = harness.Judge(RecordWith(21, "241231"), &CDataChecker::CheckTransaction, 3,
                                      WithHeader({"2412", 31, 41}));
    EXPECT_TRUE(faults.empty());
    // The same date passes under the default period 2501, so the fault comes from the changed
    // header alone.
    const auto faults2 = harness.Judge(RecordWith(21, "250115"), &CDataChecker::CheckTransaction, 3,
                                       WithHeader({"2412", 31, 41}));
    // An assertion that stops the test, because the next check reads the first element.
    ASSERT_EQ(faults2.size(), 1u);
    EXPECT_EQ(faults2[0].message,
              "Rok a měsíc v datumu transakce se musí shodovat s obdobím '2412' (RRMM) v úvodní větě."_w1250);
}

// What one record leaves in the run's totals and the rows.
struct Contribution {
    // Totals of the whole run, which grow even when no row takes the record.
    RecapTotals all;
    // Meaningful only if rowTotals has records. Undetermined is also the starting value, so by
    // itself it does not tell "no row" from that row.
    RecapRow row;
    RecapTotals rowTotals;  // the totals of that row afterwards
    // False once a record could not be added. The trailer's values are then no longer compared
    // with the totals.
    bool totalsValid;
};

// The faults returned by the harness are ignored here, since the suites above cover them. The
// result holds copies, so it remains usable after the harness is gone.
Contribution Judge(const std::string& line, HeaderState header = {}) {
    RuleHarness harness;
    harness.Judge(line, &CDataChecker::CheckTransaction, 3, WithHeader(header));
    Contribution c{harness.Checker().AllTotals(), RecapRow::Undetermined, {}, harness.Checker().TotalsValid()};
    // The row that received anything, if any.
    for (RecapRow row : {RecapRow::OtherBanks, RecapRow::Undetermined, RecapRow::Deposits, RecapRow::Lemvo,
                         RecapRow::CurrentAccounts, RecapRow::Loans, RecapRow::Symbols, RecapRow::CardAccounts}) {
        // Only the rows listed in the loop are looked at, so a new kind of row has to be added
        // there to be noticed.
        const RecapTotals& totals = DataCheckerTestAccess::Row(harness.Checker(), row);
        if (totals.HasRecords()) {
            // rowTotals is still empty until the first hit, so a second row with records fails
            // here instead of silently replacing the first.
            EXPECT_FALSE(c.rowTotals.HasRecords()) << "more than one row received the record";
            c.row = row;
            c.rowTotals = totals;
        }
    }
    return c;
}

// The order is sum of type 11, sum of type 32, count of type 11, count of type 32.
RecapTotals Payment(std::int64_t amount) { return {amount, 0, 1, 0}; }
RecapTotals Collection(std::int64_t amount) { return {0, amount, 0, 1}; }

// Comparing field by field lets a failure name the count or sum that differs.
void ExpectTotals(const RecapTotals& actual, const RecapTotals& expected) {
    EXPECT_EQ(actual.nCount11, expected.nCount11);
    EXPECT_EQ(actual.llSum11, expected.llSum11);
    EXPECT_EQ(actual.nCount32, expected.nCount32);
    EXPECT_EQ(actual.llSum32, expected.llSum32);
}

// The type alone chooses the side: 11 adds to the first sum and count, 32 to the second. The
// account, and with it the row, is the same for both.
TEST(TransactionTotals, SoundRecordGoesToTheTotalsAndItsRow) {
    const Contribution pay = Judge(std::string(kRecord) + "\r");
    ExpectTotals(pay.all, Payment(12345));
    EXPECT_EQ(pay.row, RecapRow::Lemvo);
    ExpectTotals(pay.rowTotals, Payment(12345));
    EXPECT_TRUE(pay.totalsValid);

    const Contribution collect = Judge(RecordWith(4, "32"));
    ExpectTotals(collect.all, Collection(12345));
    EXPECT_EQ(collect.row, RecapRow::Lemvo);
    ExpectTotals(collect.rowTotals, Collection(12345));
}

// Without a readable type or amount the record cannot be placed in any sum, so the run's totals
// are incomplete from then on and the flag records it.
TEST(TransactionTotals, RefusedTypeOrAmountAddsNothingAndClearsTheFlag) {
    for (const std::string& line : {RecordWith(4, "12"), RecordWith(6, "00000000001234X"), RecordWith(4, "1X")}) {
        const Contribution c = Judge(line);
        ExpectTotals(c.all, {});
        EXPECT_FALSE(c.rowTotals.HasRecords());
        EXPECT_FALSE(c.totalsValid);
    }
}

// The run's totals need just type and amount. A bad bank code, prefix or account number only
// leaves the row unknown, so the flag stays set and the trailer can still be compared.
TEST(TransactionTotals, WithoutSoundClientAccountOnlyTheRunsTotals) {
    for (const std::string& line : {RecordWith(27, "00004X0", 60, "0178"), RecordWith(34, "000001"),
                                    RecordWith(40, "0001624019"), RecordWith(40, "0000000000")}) {
        const Contribution c = Judge(line);
        ExpectTotals(c.all, Payment(12345));
        EXPECT_FALSE(c.rowTotals.HasRecords());
        EXPECT_TRUE(c.totalsValid);
    }
}

// Bank and prefix come before the number itself: 0000000019 is undetermined at the home bank but
// goes to OtherBanks under code 0000100. Likewise prefix 994404 alone moves the sound record to
// Symbols.
TEST(TransactionTotals, RowsOfOtherKinds) {
    struct Case {
        std::string line;
        RecapRow row;
    };
    const Case cases[] = {
        {RecordWith(40, "0000000019"), RecapRow::Undetermined},
        {RecordWith(27, "0000100", 40, "0000000019"), RecapRow::OtherBanks},
        {RecordWith(34, "994404"), RecapRow::Symbols},
        {RecordWith(40, "0000000190"), RecapRow::Deposits},
        {RecordWith(40, "0000000182"), RecapRow::CurrentAccounts},
        {RecordWith(40, "0000001169"), RecapRow::Loans},
        {RecordWith(40, "0000000174"), RecapRow::CardAccounts},
        {RecordWith(40, "0000000043"), RecapRow::Lemvo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Contribution contribution = Judge(c.line);
        ExpectTotals(contribution.all, Payment(12345));
        EXPECT_EQ(contribution.row, c.row);
        ExpectTotals(contribution.rowTotals, Payment(12345));
    }
}

// A fault that leaves type, amount and account readable does not take the record out of the
// totals, nor out of its row. Even the broken relation of 0001528018 still counts as Lemvo.
TEST(TransactionTotals, OtherFaultsLeaveTheContributions) {
    // A wrong date, a forbidden constant symbol, a broken account relation.
    for (const std::string& line : {RecordWith(21, "250230"), RecordWith(60, "0178"), RecordWith(40, "0001528018")}) {
        const Contribution c = Judge(line);
        ExpectTotals(c.all, Payment(12345));
        EXPECT_EQ(c.row, RecapRow::Lemvo);
        EXPECT_TRUE(c.totalsValid);
    }
}

// The one test that runs several records through the same checker, so that adding up and the
// stored date can be seen.
TEST(TransactionTotals, AmountsAddUpAndTheLastValidDateStays) {
    RuleHarness harness;
    // Fifteen nines fill the amount field, so the next record already takes the sum beyond what
    // one field can hold.
    harness.Judge(RecordWith(6, "999999999999999"), &CDataChecker::CheckTransaction, 3, WithHeader({}));
    CDataChecker& checker = harness.Checker();
    EXPECT_EQ(checker.AllTotals().llSum11, 999999999999999LL);
    EXPECT_EQ(DataCheckerTestAccess::LastTransactionDate(checker), "250115");

    // Further records on the same checker: a date outside the period is
    // still a valid date; an invalid date leaves the last one in place.
    DataCheckerTestAccess::SetLine(checker, RecordWith(21, "250120"), 5);
    // Called directly rather than through the harness, so the totals and the header state of the
    // first record stay in force.
    checker.CheckTransaction();
    EXPECT_EQ(DataCheckerTestAccess::LastTransactionDate(checker), "250120");
    DataCheckerTestAccess::SetLine(checker, RecordWith(21, "250230"), 7);
    checker.CheckTransaction();
    EXPECT_EQ(DataCheckerTestAccess::LastTransactionDate(checker), "250120");
    // February lies outside the planted period 2501 and raises B7, but the date exists in the
    // calendar and is therefore stored.
    DataCheckerTestAccess::SetLine(checker, RecordWith(4, "32", 21, "250215"), 9);
    checker.CheckTransaction();
    EXPECT_EQ(DataCheckerTestAccess::LastTransactionDate(checker), "250215");

    // Three records of type 11, including the one with the impossible date 250230, which is
    // refused as a date but still counted.
    EXPECT_EQ(checker.AllTotals().nCount11, 3);
    // 999999999999999 + 24690 = 1000000000024689, sixteen digits, so the sum needs 64 bits and
    // must not be cut to the field's width.
    EXPECT_EQ(checker.AllTotals().llSum11, 999999999999999LL + 2 * 12345);
    EXPECT_EQ(checker.AllTotals().nCount32, 1);
    EXPECT_EQ(checker.AllTotals().llSum32, 12345);
    const RecapTotals& lemvo = DataCheckerTestAccess::Row(checker, RecapRow::Lemvo);
    // The row has to keep step with the run's totals, because all four records belong to the same
    // account.
    EXPECT_EQ(lemvo.nCount11, 3);
    EXPECT_EQ(lemvo.nCount32, 1);
}

}  // namespace
}  // namespace lorvik::test
