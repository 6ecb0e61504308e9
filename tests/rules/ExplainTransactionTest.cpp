// The explanation of every fault of a transaction record "BZ:": each fault
// is made by the rule itself on a small record, and its explanation must
// name the place, what was found, the value or set the record's rules hold
// it to and where that comes from. What an explanation offers is tried on
// the rule again: the expected bytes written in place remove the fault, a
// check digit's arithmetic is that of the digits found, and the one fix
// offered (blanks past the record's end) gives a line the rule accepts.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "rules/Explanation.h"
#include "rules/LineRules.h"
#include "support/DataFile.h"
#include "support/RecordingSink.h"

namespace lorvik::test {
namespace {

constexpr std::int64_t kLineNumber = 3;
// Where line 3 begins: the header and the company name, each with CR LF.
constexpr std::int64_t kLineOffset = kHeader.size() + 2 + kCompany.size() + 2;

using test::RecordingSink;
using test::Reported;

// What the header rules left for the transaction rules.
struct HeaderState {
    // The first four digits that B7 holds a record's date to. With 2501 a date 250215 is refused,
    // and writing 2501 over its first four digits gives 250115, which fits. An empty period leaves
    // the digits of kHeader as they stand.
    std::string period = "2501";
    // 31 is in both code lists below, so the default header suits the sound record. A row sets 0,
    // 30 or 65 here to break a relation or to keep one. A negative code would leave the header
    // line's own digits in place.
    int payment = 31;
    int collection = 41;
};

// The header keeps a turnover code in two columns, so a code below 10 needs its leading zero: 0
// becomes "00" and 31 stays "31". The constructor of Header calls this for codes of 0 and above
// only, so no minus sign gets in.
std::string TwoDigits(int code) { return code < 10 ? "0" + std::to_string(code) : std::to_string(code); }

// The header values, and the header line they were read from.
struct Header {
    // Sets the same state in two forms, as values for the rule and as text for the quotations an
    // explanation makes. Both must change together, or a basis would quote a code other than the
    // one the rule judged by. The period goes to column 31, the payment code to column 40 and the
    // collection code to column 42.
    explicit Header(const HeaderState& state) : line(kHeader) {
        values.period = state.period;
        values.paymentTurnoverCode = state.payment;
        values.collectionTurnoverCode = state.collection;
        // An empty period still reaches the values, but the line keeps the period that kHeader
        // already has.
        if (!state.period.empty()) line = Put(line, 31, state.period);
        if (state.payment >= 0) line = Put(line, 40, TwoDigits(state.payment));
        if (state.collection >= 0) line = Put(line, 42, TwoDigits(state.collection));
    }
    // ContextFor hands out a pointer to this member, so a Header has to outlive each context made
    // from it.
    HeaderValues values;
    std::string line;
};

// Runs the transaction rules on one line and returns each fault the sink recorded, not just the
// one a test is about. Header, totals and sink are new on every call, so calls do not influence
// each other and a mended line can be judged again from a clean start. One line may break several
// rules: the sound record under payment code 0 breaks both B4 and B21.
std::vector<Reported> Judge(const std::string& line, const HeaderState& state) {
    const Header header(state);
    FileTotals totals;
    RecordingSink sink;
    rules::CheckTransaction(line, header.values, totals, sink);
    return sink.faults;
}

// Gives a copy of the first fault reported for the rule, so the result stays valid when the vector
// was a temporary, as it is in most calls here. No such fault gives nullopt, which the tests use
// both ways: as a failure before explaining, and as the proof that a mended line is accepted by
// that rule.
std::optional<Reported> FindRule(const std::vector<Reported>& faults, Rule rule) {
    const auto it = std::find_if(faults.begin(), faults.end(), [rule](const Reported& f) { return f.rule == rule; });
    if (it == faults.end()) return std::nullopt;
    return *it;
}

ExplainContext ContextFor(const Header& header) {
    ExplainContext context;
    context.header = &header.values;
    context.headerLine = header.line;
    context.checkDay = kToday;
    context.lineNumber = kLineNumber;
    context.lineOffset = kLineOffset;
    context.previousLine = LineKind::Text;
    return context;
}

// The sound record with text written from the 1-based column on, and its CR.
std::string RecordWith(int column, std::string_view text) { return Put(kRecord, column, text) + "\r"; }
// Changes two places at once, for faults that need both, such as type 32 at column 4 with an
// account at column 40. The second text is written over the result of the first, so it would win
// if the two overlapped.
std::string RecordWith(int column, std::string_view text, int column2, std::string_view text2) {
    return Put(Put(kRecord, column, text), column2, text2) + "\r";
}
// 63 characters and the CR, 64 bytes in all. The CR is what sets it apart from a line cut at the
// limit, which also has 64 bytes but ends in a 64th character and breaks B1.
const std::string kSoundRecord = std::string(kRecord) + "\r";

using Key = std::vector<std::pair<std::string, std::string>>;

// One fault and what its explanation must say: its kind, where it is (the
// column as printed), the exact bytes expected there or none, the set it
// allows, the form, what picks the row of a relation table, and each basis
// as "kind:table" or "kind:field".
struct Row {
    // Also the suffix of the generated test's name, so it must be unique within its suite and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::string line;
    // The one rule looked up among the faults of the line. Faults of other rules on the same line
    // are ignored, so a row may break more than this one.
    Rule rule;
    ExplainKind kind;
    // Counted from 1, unlike the column of a reported fault, which counts from 0. The place can
    // also be wider than the fault: B5Amount has its X at column 20, yet the explanation must
    // cover the whole amount from column 6 over 15 characters.
    int column;
    int length;
    // Set only where exactly one text would do, as in the rows for B2, B7, B25 and B26. An empty
    // brace in a row means nullopt here, which differs from an expected empty string.
    std::optional<std::string> expected = std::nullopt;
    // Compared as a whole vector, so the order counts as well as the members. For a relation these
    // need not be of the same sort as the bytes found: B17ByDigit8 finds a ten-digit account but
    // lists single digits.
    std::vector<std::string> values = {};
    std::string form = {};
    Key relationKey = {};
    std::vector<std::string> basis = {};
    ExplainHint hint = ExplainHint::None;
    // The header the line is judged under and explained with. Rows that leave it out get period
    // 2501 and the codes 31 and 41.
    HeaderState header = {};
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
// failing row would be shown as a dump of the object's raw bytes instead of its name.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Flattens each basis to one string, so that a row can state it briefly and a mismatch prints
// readably. A format table is identified by its table, the other kinds by their field, as in
// "format_table:agenda_table" and "header_field:period". The order of the explanation is kept and
// is part of the comparison.
std::vector<std::string> BasisKeys(const Explanation& explanation) {
    std::vector<std::string> keys;
    for (const Basis& basis : explanation.basis) {
        keys.push_back(std::string(KeyOf(basis.kind)) + ":" +
                       (basis.kind == BasisKind::FormatTable ? basis.table : basis.field));
    }
    return keys;
}

// What B4 must offer when the header's payment code is 0. The codes stand in ascending order, the
// order the explanation has to list them in.
const std::vector<std::string> kPaymentCodesWithoutZero = {"31", "32", "33", "34", "35", "36",
                                                           "37", "38", "39", "65", "67", "68"};
// Codes of both directions in one list: 31 to 39 and 41 to 49 are in it, 30 and 40 are not. That
// is why the B24 rows use payment code 30 for type 11 and collection code 40 for type 32.
// B21LemvoCodeZero expects the same list.
const std::vector<std::string> kRenumberedLemvoCodes = {"27", "31", "32", "33", "34", "35", "36", "37", "38",
                                                        "39", "41", "42", "43", "44", "45", "46", "47", "48",
                                                        "49", "51", "53", "55", "57", "58", "65", "67", "68"};
const std::vector<std::string> kGeneralForbidden = {"0005", "0006", "0051", "1178", "2178", "3178"};
// The six general symbols and four more: 0178, 0498, 0598 and 0898. B16HomeBankList uses 0178
// because only this list has it, while 1178 of B16GeneralList is in both, so there the expected
// values tell which list was chosen.
const std::vector<std::string> kHomeBankForbidden = {"0005", "0006", "0051", "0178", "0498",
                                                     "0598", "0898", "1178", "2178", "3178"};

// The weights and modulus of each check digit of a record.
std::pair<std::vector<int>, int> CheckOf(Rule rule) {
    switch (rule) {
    case Rule::B10: return {{10, 5, 8, 4, 2, 1}, 11};
    case Rule::B12: return {{6, 3, 7, 9, 10, 5, 8, 4, 2, 1}, 11};
    case Rule::B20: return {{1, 3, 7, 1, 3, 7, 1, 3, 7, 1}, 10};
    // No weights and a modulus of 0. The test body calls this only when an explanation carries a
    // check, so a check given for a rule not listed above fails the comparison of weights.
    default: return {};
    }
}

// Each row passes through the rule first and the explanation second. The column and count handed
// to the explanation are those the rule reported, not those of the row, so the tests cover the way
// the two work together and not just the explanation alone.
class ExplainTransaction : public ::testing::TestWithParam<Row> {
protected:
    // The rule's fault on the row's line, and its explanation.
    std::pair<Reported, Explanation> Explained(const Row& row) {
        // A row whose line does not provoke its rule tests nothing, so this is a failure of its
        // own. EXPECT is used because ASSERT can only return from a function without a result, and
        // so the early return follows by hand.
        const std::optional<Reported> fault = FindRule(Judge(row.line, row.header), row.rule);
        EXPECT_TRUE(fault.has_value()) << "the rule does not report the row's line";
        if (!fault) return {};
        // Built from the same state that Judge used, so the values and the quoted header line
        // match those behind the fault.
        const Header header(row.header);
        return {*fault, rules::ExplainFault(row.rule, row.line, fault->column, fault->count, ContextFor(header))};
    }
};

TEST_P(ExplainTransaction, SaysWhatTheRuleExpectsAndWhereFrom) {
    const Row& row = GetParam();
    const auto [fault, explanation] = Explained(row);
    // When the rule reported nothing, the explanation is an empty default, and comparing it would
    // only bury the real message under others.
    if (HasFailure()) return;
    EXPECT_EQ(explanation.kind, row.kind);
    EXPECT_EQ(explanation.at, (LinePlace{kLineNumber, row.column, row.length}));
    // The printed column counts from 1 and substr from 0, hence the minus one. For B2Tag, column 1
    // and length 3 give "BX:".
    EXPECT_EQ(explanation.found.bytes,
              row.line.substr(static_cast<std::size_t>(row.column - 1), static_cast<std::size_t>(row.length)));
    EXPECT_EQ(explanation.expected, row.expected);
    EXPECT_EQ(explanation.allowed.values, row.values);
    EXPECT_EQ(explanation.allowed.form, row.form);
    EXPECT_EQ(explanation.allowed.relationKey, row.relationKey);
    EXPECT_EQ(BasisKeys(explanation), row.basis);
    EXPECT_EQ(explanation.hint, row.hint);
    // The context of a row has no earlier faults, so even a relation broken by a header code, as
    // in B21LemvoCodeZero, has no cause to name here. Causes have their own tests below.
    EXPECT_TRUE(explanation.causedBy.empty());
    EXPECT_FALSE(explanation.fix.has_value()) << "only blanks past a record's end are mended";
    // What none_of refuses holds what was found; what one_of admits does not.
    const bool listed = std::find(row.values.begin(), row.values.end(), explanation.found.bytes) != row.values.end();
    // Only these two kinds are tested against the list. For a relation, the values may be codes
    // from the header or single digits, which say nothing about whether the bytes found are among
    // them.
    if (row.kind == ExplainKind::NoneOf) {
        EXPECT_TRUE(listed);
    }
    if (row.kind == ExplainKind::OneOf) {
        EXPECT_FALSE(listed);
    }

    // The bytes expected, written where the explanation says, end the fault.
    if (explanation.expected) {
        // The lengths must agree, or the text would spill into the next field or leave part of the
        // old one behind. A mismatch stops the test before anything is written.
        ASSERT_EQ(explanation.expected->size(), static_cast<std::size_t>(explanation.at.length));
        const std::string mended = Put(row.line, explanation.at.column, *explanation.expected);
        // Only the row's own rule has to be satisfied. The mended line may break another: for
        // B25LemvoSymbol the symbol becomes 0000000003, whose weighted sum under B20 is 3 and not
        // a multiple of 10.
        EXPECT_FALSE(FindRule(Judge(mended, row.header), row.rule).has_value()) << mended;
    }

    // A check digit's arithmetic is that of the digits found, and its
    // remainder is not the one required, or the rule would not have failed.
    EXPECT_EQ(explanation.allowed.check.has_value(), row.kind == ExplainKind::Check);
    if (explanation.allowed.check) {
        const CheckArithmetic& check = *explanation.allowed.check;
        EXPECT_EQ(check.digits, explanation.found.bytes);
        // Stops here on unequal lengths, because the loop uses one index for both and would read
        // past the shorter.
        ASSERT_EQ(check.digits.size(), check.weights.size());
        std::int64_t sum = 0;
        // Recomputes the sum from the characters of the explanation itself. B10PrefixCheck has the
        // digits 000001 and thus the sum 1, which leaves 1 modulo 11.
        for (std::size_t i = 0; i < check.digits.size(); ++i) sum += (check.digits[i] - '0') * check.weights[i];
        EXPECT_EQ(check.weightedSum, sum);
        // The modulus divides in the next line, so 0 must end the test first.
        ASSERT_GT(check.modulus, 0);
        EXPECT_EQ(check.remainder, sum % check.modulus);
        EXPECT_NE(check.remainder, check.requiredRemainder);
        EXPECT_EQ(check.requiredRemainder, 0);
        // The arithmetic above only shows that the explanation agrees with itself. This ties its
        // weights and modulus to the rule, so a consistent sum over wrong weights is caught too.
        const auto [weights, modulus] = CheckOf(row.rule);
        EXPECT_EQ(check.weights, weights);
        EXPECT_EQ(check.modulus, modulus);
    }
}

const std::vector<std::string> kLayout = {"format_table:record_layout"};
const std::vector<std::string> kAgenda = {"format_table:agenda_table"};

// Faults that show in one field, or in a field with the bank code or header beside it. A row
// alters the sound record just enough to break its rule; B4 leaves the record alone and sets the
// header's payment code to 0. The column is that of the whole field, except for B7, where only the
// first four digits of the date are compared with the period: 250215 is explained at column 21
// with length 4.
INSTANTIATE_TEST_SUITE_P(
    FieldRules, ExplainTransaction,
    ::testing::Values(
        // A line of more than 63 characters, cut by the reader at its limit.
        Row{"B1LongLine", std::string(kRecord) + "7", Rule::B1, ExplainKind::Length, 1, 64, {}, {}, {}, {}, kLayout},
        Row{"B2Tag", RecordWith(1, "BX:"), Rule::B2, ExplainKind::Value, 1, 3, "BZ:", {}, {}, {}, kLayout},
        Row{"B3Type",
            RecordWith(4, "12"),
            Rule::B3,
            ExplainKind::OneOf,
            4,
            2,
            {},
            {"11", "32"},
            {},
            {},
            {"format_table:transaction_types"}},
        Row{"B4PaymentCodeZero",
            kSoundRecord,
            Rule::B4,
            ExplainKind::Relation,
            4,
            2,
            {},
            kPaymentCodesWithoutZero,
            {},
            {{"transaction_type", "11"}},
            {"header_field:payment_turnover_code", "format_table:turnover_codes"},
            ExplainHint::None,
            {"2501", 0, 41}},
        // The whole field, though only its first non-digit is marked.
        Row{"B5Amount",
            RecordWith(6, "00000000001234X"),
            Rule::B5,
            ExplainKind::Form,
            6,
            15,
            {},
            {},
            "digits",
            {},
            kLayout},
        Row{"B6Date", RecordWith(21, "250230"), Rule::B6, ExplainKind::Form, 21, 6, {}, {}, "yymmdd", {}, kLayout},
        Row{"B7DateOutsideThePeriod",
            RecordWith(21, "250215"),
            Rule::B7,
            ExplainKind::Value,
            21,
            4,
            "2501",
            {},
            {},
            {},
            {"header_field:period"}},
        Row{"B8BankCode", RecordWith(27, "00004X0"), Rule::B8, ExplainKind::Form, 27, 7, {}, {}, "digits", {}, kLayout},
        Row{"B9Prefix", RecordWith(34, "00000X"), Rule::B9, ExplainKind::Form, 34, 6, {}, {}, "digits", {}, kLayout},
        Row{"B10PrefixCheck",
            RecordWith(34, "000001"),
            Rule::B10,
            ExplainKind::Check,
            34,
            6,
            {},
            {},
            {},
            {},
            {"format_table:prefix_check_digits"},
            ExplainHint::CheckDigitUnknown},
        Row{"B11Account",
            RecordWith(40, "00016X4018"),
            Rule::B11,
            ExplainKind::Form,
            40,
            10,
            {},
            {},
            "digits",
            {},
            kLayout},
        Row{"B12AccountCheck",
            RecordWith(40, "0001624019"),
            Rule::B12,
            ExplainKind::Check,
            40,
            10,
            {},
            {},
            {},
            {},
            {"format_table:account_check_digits"},
            ExplainHint::CheckDigitUnknown},
        Row{"B13AccountZero",
            RecordWith(40, "0000000000"),
            Rule::B13,
            ExplainKind::NoneOf,
            40,
            10,
            {},
            {"0000000000"},
            {},
            {},
            kLayout},
        Row{"B14SpecificSymbol",
            RecordWith(50, "00000000X3"),
            Rule::B14,
            ExplainKind::Form,
            50,
            10,
            {},
            {},
            "digits",
            {},
            kLayout},
        Row{"B15ConstantSymbol",
            RecordWith(60, "03X8"),
            Rule::B15,
            ExplainKind::Form,
            60,
            4,
            {},
            {},
            "digits",
            {},
            kLayout},
        // The list that applies follows the bank: the home bank has its own
        // besides the general one.
        Row{"B16HomeBankList",
            RecordWith(60, "0178"),
            Rule::B16,
            ExplainKind::NoneOf,
            60,
            4,
            {},
            kHomeBankForbidden,
            {},
            {{"bank_code", "0000450"}},
            {"format_table:forbidden_constant_symbols"}},
        Row{"B16GeneralList",
            RecordWith(27, "0000100", 60, "1178"),
            Rule::B16,
            ExplainKind::NoneOf,
            60,
            4,
            {},
            kGeneralForbidden,
            {},
            {{"bank_code", "0000100"}},
            {"format_table:forbidden_constant_symbols"}},
        Row{"B16BankCodeNotDigitsGeneralList",
            RecordWith(27, "00004X0", 60, "0051"),
            Rule::B16,
            ExplainKind::NoneOf,
            60,
            4,
            {},
            kGeneralForbidden,
            {},
            {{"bank_code", "00004X0"}},
            {"format_table:forbidden_constant_symbols"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Faults that depend on what the account number says. The accounts written here have weighted sums
// divisible by 11, so B12 stays quiet: 0000000019 gives 2 + 9 = 11, 0000103018 gives 44, and
// 1111111111 gives 55, the sum of all weights. Keep this when changing an account. The last digit
// chooses what is read next: 9 leads to digit 8, 8 to the agenda digit at column 45. Columns 43
// and 44 hold the group or district.
INSTANTIATE_TEST_SUITE_P(AccountRules, ExplainTransaction,
                         ::testing::Values(
                             // Last digit 9: digit 8 decides, and 0 gives no agenda.
                             Row{"B17ByDigit8",
                                 RecordWith(40, "0000000019"),
                                 Rule::B17,
                                 ExplainKind::Relation,
                                 40,
                                 10,
                                 {},
                                 {"1", "3", "4"},
                                 {},
                                 {{"last_digit", "9"}, {"digit_8", "0"}},
                                 kAgenda,
                                 ExplainHint::AgendaNotFound},
                             // Last digit 8: the agenda digit decides, and 4 gives none.
                             Row{"B17ByAgendaDigit",
                                 RecordWith(40, "0000040088"),
                                 Rule::B17,
                                 ExplainKind::Relation,
                                 40,
                                 10,
                                 {},
                                 {"0", "1", "2", "3", "5", "6", "7"},
                                 {},
                                 {{"last_digit", "8"}, {"agenda_digit", "4"}},
                                 kAgenda,
                                 ExplainHint::AgendaNotFound},
                             // Last digit 1: no account of the home bank ends so.
                             Row{"B17NoRow",
                                 RecordWith(40, "1111111111"),
                                 Rule::B17,
                                 ExplainKind::Relation,
                                 40,
                                 10,
                                 {},
                                 {},
                                 {},
                                 {{"last_digit", "1"}},
                                 kAgenda,
                                 ExplainHint::AgendaNotFound},
                             Row{"B18Collection",
                                 RecordWith(4, "32", 40, "0000000019"),
                                 Rule::B18,
                                 ExplainKind::Relation,
                                 4,
                                 2,
                                 {},
                                 {"2", "4", "5", "11", "12"},
                                 {},
                                 {{"transaction_type", "32"}, {"agenda", "0"}},
                                 {"format_table:collection_agendas", "format_table:agenda_table"}},
                             Row{"B19SymbolZero",
                                 RecordWith(50, "0000000000"),
                                 Rule::B19,
                                 ExplainKind::NoneOf,
                                 50,
                                 10,
                                 {},
                                 {"0000000000"},
                                 {},
                                 {{"agenda", "2"}},
                                 {"format_table:agenda_table", "pooling_account:pooling_account"}},
                             Row{"B20SymbolCheck",
                                 RecordWith(50, "1000000003"),
                                 Rule::B20,
                                 ExplainKind::Check,
                                 50,
                                 10,
                                 {},
                                 {},
                                 {},
                                 {{"agenda", "2"}},
                                 {"format_table:symbol_check_digits", "format_table:agenda_table",
                                  "pooling_account:pooling_account"},
                                 ExplainHint::CheckDigitUnknown},
                             // Lemvo (agenda digit 2) of group 15: only group 16 is.
                             Row{"B21Group",
                                 RecordWith(40, "0001528018"),
                                 Rule::B21,
                                 ExplainKind::Relation,
                                 43,
                                 2,
                                 {},
                                 {"16"},
                                 {},
                                 {{"agenda_digit", "2"}},
                                 {"format_table:agenda_group_code", "header_field:payment_turnover_code"}},
                             // A deposit of an admitted group with the payment code 31: only 65 is.
                             Row{"B21Code",
                                 RecordWith(40, "0000103018"),
                                 Rule::B21,
                                 ExplainKind::Relation,
                                 40,
                                 10,
                                 {},
                                 {"65"},
                                 {},
                                 {{"agenda_digit", "0"}, {"account_group", "01"}},
                                 {"format_table:agenda_group_code", "header_field:payment_turnover_code"}},
                             Row{"B21LemvoCodeZero",
                                 kSoundRecord,
                                 Rule::B21,
                                 ExplainKind::Relation,
                                 40,
                                 10,
                                 {},
                                 kRenumberedLemvoCodes,
                                 {},
                                 {{"agenda_digit", "2"}, {"account_group", "16"}},
                                 {"format_table:agenda_group_code", "header_field:payment_turnover_code"},
                                 ExplainHint::None,
                                 {"2501", 0, 41}},
                             // A deposit collected, district 01: collections there admit agenda
                             // digits 2, 3 and 5.
                             Row{"B22Collection",
                                 RecordWith(4, "32", 40, "0000103018"),
                                 Rule::B22,
                                 ExplainKind::Relation,
                                 45,
                                 1,
                                 {},
                                 {"2", "3", "5"},
                                 {},
                                 {{"transaction_type", "32"}, {"district", "01"}},
                                 {"format_table:type_district_agenda"},
                                 ExplainHint::None,
                                 {"2501", 65, 41}},
                             Row{"B22DistrictAdmitsNothing",
                                 RecordWith(40, "0000050008"),
                                 Rule::B22,
                                 ExplainKind::Relation,
                                 45,
                                 1,
                                 {},
                                 {},
                                 {},
                                 {{"transaction_type", "11"}, {"district", "00"}},
                                 {"format_table:type_district_agenda"}},
                             Row{"B23RenumberedDeposit",
                                 RecordWith(40, "0000000190"),
                                 Rule::B23,
                                 ExplainKind::Relation,
                                 40,
                                 10,
                                 {},
                                 {"65"},
                                 {},
                                 {{"agenda", "3"}},
                                 {"format_table:agenda_turnover_code", "header_field:payment_turnover_code"}},
                             Row{"B24RenumberedLemvo",
                                 RecordWith(40, "0000000043"),
                                 Rule::B24,
                                 ExplainKind::Relation,
                                 40,
                                 10,
                                 {},
                                 kRenumberedLemvoCodes,
                                 {},
                                 {{"agenda", "4"}},
                                 {"format_table:agenda_turnover_code", "header_field:payment_turnover_code"},
                                 ExplainHint::None,
                                 {"2501", 30, 41}},
                             Row{"B24CollectionCode",
                                 RecordWith(4, "32", 40, "0000000043"),
                                 Rule::B24,
                                 ExplainKind::Relation,
                                 40,
                                 10,
                                 {},
                                 kRenumberedLemvoCodes,
                                 {},
                                 {{"agenda", "4"}},
                                 {"format_table:agenda_turnover_code", "header_field:collection_turnover_code"},
                                 ExplainHint::None,
                                 {"2501", 31, 40}},
                             Row{"B25LemvoSymbol",
                                 RecordWith(50, "1000000003"),
                                 Rule::B25,
                                 ExplainKind::Value,
                                 50,
                                 3,
                                 "000",
                                 {},
                                 {},
                                 {{"agenda", "2"}},
                                 kAgenda},
                             Row{"B26LemvoPrefix",
                                 RecordWith(34, "000019"),
                                 Rule::B26,
                                 ExplainKind::Value,
                                 34,
                                 6,
                                 "000000",
                                 {},
                                 {},
                                 {{"agenda", "2"}},
                                 kAgenda}),
                         [](const auto& info) { return std::string(info.param.name); });

// A header field named as the basis is quoted from the header line with
// its place there.
TEST(ExplainTransactionBasis, HeaderFieldsQuotedWithTheirPlace) {
    // Both codes differ from the defaults, and 40 is outside the list B24 admits, so the quoted
    // text can only be right if it is taken from this header line.
    const HeaderState state{"2501", 30, 40};
    const Header header(state);
    const ExplainContext context = ContextFor(header);

    // The tests of this group call the explanation directly, with the column and count written
    // out. They count from 0 as the rule does, so 20 stands for column 21.
    const Explanation date = rules::ExplainFault(Rule::B7, RecordWith(21, "250215"), 20, 4, context);
    ASSERT_EQ(date.basis.size(), 1u);
    EXPECT_EQ(date.basis[0].place, (LinePlace{1, 31, 4}));
    EXPECT_EQ(date.basis[0].text, "2501");

    // Type 32 is a collection, so the quotation must be the code at column 42 and not the payment
    // code 30 at column 40. The table comes first in the basis and the header field second.
    const Explanation collection =
        rules::ExplainFault(Rule::B24, RecordWith(4, "32", 40, "0000000043"), 39, 10, context);
    ASSERT_EQ(collection.basis.size(), 2u);
    EXPECT_EQ(collection.basis[1].place, (LinePlace{1, 42, 2}));
    EXPECT_EQ(collection.basis[1].text, "40");

    const Explanation symbol = rules::ExplainFault(Rule::B19, RecordWith(50, "0000000000"), 49, 10, context);
    ASSERT_EQ(symbol.basis.size(), 2u);
    EXPECT_EQ(symbol.basis[1].place, (LinePlace{1, 11, 10}));
    EXPECT_EQ(symbol.basis[1].text, "1111111111");
}

// A turnover code the header rules refused stays in use: the faults of
// every record's relation to it follow from that one, and only the faults
// of the code the record's type takes are named.
TEST(ExplainTransactionCauses, RefusedTurnoverCodeOfTheType) {
    // Payment code 30 is in none of the lists the relations below allow, while the collection code
    // 41 is a valid one. The explanations of a type 11 record must therefore point at the payment
    // code alone.
    const Header header({"2501", 30, 41});
    ExplainContext context = ContextFor(header);
    // Positions count from 0: 30, 39 and 41 are the period, the payment code and the collection
    // code of the header, and the last entry is the account of this very record. Only the entry
    // for U16 may come back as a cause, so the other three prove that the selection works.
    const std::vector<EarlierFault> earlier = {
        {Rule::U11, 1, 30}, {Rule::U16, 1, 39}, {Rule::U18, 1, 41}, {Rule::B12, 3, 39}};
    context.earlierFaults = earlier;

    const std::string payment = RecordWith(40, "0000000043");
    // Confirms that the rule really fires under code 30 before its explanation is examined, since
    // the column and count below are written by hand. The cause comes back as column 40, one more
    // than the position 39 stored in the earlier fault.
    ASSERT_TRUE(FindRule(Judge(payment, {"2501", 30, 41}), Rule::B24));
    EXPECT_EQ(rules::ExplainFault(Rule::B24, payment, 39, 10, context).causedBy,
              (std::vector<FaultCause>{{Rule::U16, 1, 40}}));

    const std::string deposit = RecordWith(40, "0000000190");
    // The renumbered deposit, which admits 65 alone, reaches the same cause through B23.
    ASSERT_TRUE(FindRule(Judge(deposit, {"2501", 30, 41}), Rule::B23));
    EXPECT_EQ(rules::ExplainFault(Rule::B23, deposit, 39, 10, context).causedBy,
              (std::vector<FaultCause>{{Rule::U16, 1, 40}}));

    const std::string depositCode = RecordWith(40, "0000103018");
    // B21 with an admitted group, 01, so it is the code that breaks the relation and the refused
    // code is its cause.
    ASSERT_TRUE(FindRule(Judge(depositCode, {"2501", 30, 41}), Rule::B21));
    EXPECT_EQ(rules::ExplainFault(Rule::B21, depositCode, 39, 10, context).causedBy,
              (std::vector<FaultCause>{{Rule::U16, 1, 40}}));

    // A group outside the row is the account's own fault, whatever the code.
    const std::string group = RecordWith(40, "0001528018");
    // Group 15 is refused where only 16 is admitted, so another payment code would not help and
    // the refused code must not be blamed.
    ASSERT_TRUE(FindRule(Judge(group, {"2501", 30, 41}), Rule::B21));
    EXPECT_TRUE(rules::ExplainFault(Rule::B21, group, 39, 10, context).causedBy.empty());
}

// The header's turnover code 0 is the record's own fault (B4); the relation
// it breaks on the same record follows from it, and from no B4 of another.
TEST(ExplainTransactionCauses, ZeroCodeOfTheType) {
    const HeaderState state{"2501", 0, 41};
    const Header header(state);
    ExplainContext context = ContextFor(header);
    const std::string lemvo = kSoundRecord;
    // The sound record breaks both rules at once under code 0. Both faults are taken from the rule
    // so that their own columns and counts are used below.
    const std::optional<Reported> zero = FindRule(Judge(lemvo, state), Rule::B4);
    const std::optional<Reported> relation = FindRule(Judge(lemvo, state), Rule::B21);
    ASSERT_TRUE(zero && relation);
    // The two entries differ only in their line, 1 and 3. A search by rule alone would find the
    // first and name the wrong record.
    const std::vector<EarlierFault> earlier = {{Rule::B4, kLineNumber - 2, zero->column},
                                               {Rule::B4, kLineNumber, zero->column}};
    context.earlierFaults = earlier;
    EXPECT_EQ(rules::ExplainFault(Rule::B21, lemvo, relation->column, relation->count, context).causedBy,
              (std::vector<FaultCause>{{Rule::B4, kLineNumber, zero->column + 1}}));
    // The list contains this very fault, and a fault must not be given as its own cause.
    EXPECT_TRUE(rules::ExplainFault(Rule::B4, lemvo, zero->column, zero->count, context).causedBy.empty());
}

// A record line too long: its true length and line end from the reader, and
// blanks alone past the 63rd character removed as a safe fix, at the byte
// offset of the 64th character in the data.
TEST(ExplainTransactionLength, BlanksPastTheEndAreRemoved) {
    const Header header({});
    const std::string cut = std::string(kRecord) + " ";  // the reader's 64 bytes, without CR
    ASSERT_TRUE(FindRule(Judge(cut, {}), Rule::B1));

    struct Case {
        const char* name;
        // The length in the data, which the 64 bytes of the cut line cannot show: 70 means seven
        // characters past the 63rd.
        int trueLength;
        LineEnd lineEnd;
        bool blanksOnly;
        // Whether a fix is expected. It takes surplus blanks alone and a line end together; either
        // one missing leaves the fault without a fix.
        bool fixed;
    };
    const Case cases[] = {
        {"BlanksThenCrLf", 70, LineEnd::CrLf, true, true},
        {"BlanksThenCr", 64, LineEnd::Cr, true, true},
        {"OtherBytesPastTheEnd", 70, LineEnd::CrLf, false, false},
        // At the very end of the data without a line end: 63 characters
        // alone would be no record at all.
        {"NoLineEnd", 66, LineEnd::None, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExplainContext context = ContextFor(header);
        // These three are known only from reading the data, so they come in through the context
        // and not from the cut line.
        context.trueLength = c.trueLength;
        context.lineEnd = c.lineEnd;
        context.surplusBlanksOnly = c.blanksOnly;
        // The count passed is 64, the length of the cut line, in every case. The explanation must
        // nevertheless give the true length, so 70 in the first case.
        const Explanation explanation = rules::ExplainFault(Rule::B1, cut, 0, 64, context);
        EXPECT_EQ(explanation.kind, ExplainKind::Length);
        EXPECT_EQ(explanation.at, (LinePlace{kLineNumber, 1, c.trueLength}));
        EXPECT_EQ(explanation.found.length, c.trueLength);
        EXPECT_EQ(explanation.found.lineEnd, c.lineEnd);
        EXPECT_EQ(explanation.found.surplusBlanksOnly, c.blanksOnly);
        EXPECT_EQ(explanation.allowed.minLength, 63);
        EXPECT_EQ(explanation.allowed.maxLength, 63);
        EXPECT_FALSE(explanation.expected.has_value());
        // The fix is dereferenced below, so a missing one has to end the test here. Cases without
        // a fix have been fully checked at this point.
        ASSERT_EQ(explanation.fix.has_value(), c.fixed);
        if (!c.fixed) continue;
        const Fix& fix = *explanation.fix;
        EXPECT_EQ(fix.tier, FixTier::Safe);
        EXPECT_EQ(fix.reason, FixReason::TrailingBlanks);
        ASSERT_EQ(fix.edits.size(), 1u);
        const ByteEdit& edit = fix.edits[0];
        // Starts at the 64th character and covers the rest: 70 - 63 = 7 blanks in the first case,
        // and a single one when the true length is 64. The line end is not part of it.
        EXPECT_EQ(edit.place, (LinePlace{kLineNumber, 64, c.trueLength - 63}));
        // Offsets count from 0, so the 64th character lies 63 bytes after the line's beginning.
        EXPECT_EQ(edit.offset, kLineOffset + 63);
        EXPECT_EQ(edit.insert, "");

        // The fix applied to the line as it stands in the data gives the
        // record the rule accepts.
        std::string physical = std::string(kRecord) + std::string(static_cast<std::size_t>(c.trueLength - 63), ' ');
        physical.erase(static_cast<std::size_t>(edit.place.column - 1), static_cast<std::size_t>(edit.place.length));
        // The CR is put back since the rules expect it at the end of a record. The result must
        // have no faults at all, not merely none of B1.
        EXPECT_TRUE(Judge(physical + "\r", {}).empty());
    }
}

}  // namespace
}  // namespace lorvik::test
