// What the rules of a transaction record "BZ:" expect: the record's layout,
// the forms and check digits of its fields, the header's period and turnover
// codes, and the home bank's tables of account kinds. Every set and row below
// is found by asking the rules' own functions, so an explanation cannot
// allow what the rule refuses.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/AccountTables.h"
#include "rules/ExplainParts.h"
#include "rules/FieldChecks.h"

namespace lorvik::rules::explain {

namespace {

using namespace record;

constexpr int kRecordCharacters = kRecordLength - 1;  // without its CR
constexpr std::string_view kTag = "BZ:";
constexpr int kPayment = 11;
constexpr int kCollection = 32;

constexpr Field kTagField{0, 3};
constexpr Field kTypeField{kType, 2};
constexpr Field kAmountField{kAmount, 15};
constexpr Field kDateField{kDate, 6};
constexpr Field kDateMonthField{kDate, 4};  // RRMM of the date: what the header's period binds
constexpr Field kBankCodeField{kBankCode, 7};
constexpr Field kPrefixField{kPrefix, 6};
constexpr Field kAccountField{kAccount, 10};
constexpr Field kSpecificSymbolField{kSpecificSymbol, 10};
constexpr Field kConstantSymbolField{kConstantSymbol, 4};
// The digits of the account number that tell the home bank's tables what
// kind of account it is: the account group (digits 4-5), the agenda digit
// (6), digit 8, the district (8-9) and the last digit (10).
constexpr int kGroupDigit = 3;
constexpr int kAgendaDigit = 5;
constexpr int kDigit8 = 7;
constexpr int kLastDigit = 9;
constexpr Field kGroupField{kAccount + kGroupDigit, 2};
constexpr Field kAgendaDigitField{kAccount + kAgendaDigit, 1};

// What a lemvo account's specific symbol begins with; the prefix deposit and
// lemvo accounts have; the account number and specific symbol that are no
// number at all.
constexpr std::string_view kLemvoSymbolStart = "000";
constexpr std::string_view kZeroPrefix = "000000";
constexpr std::string_view kZeroAccount = "0000000000";
constexpr std::string_view kZeroSymbol = "0000000000";

constexpr std::string_view kHomeAgendaTable = "agenda_table";

std::string_view BytesOf(std::string_view line, Field field) { return BytesAt(line, field.column, field.width); }

// Whether the field holds digits alone, as the rules judge them.
bool HasDigitsOnly(std::string_view line, Field field) {
    return FindNonDigit(line, field.column, field.width) == kNoColumn;
}

// A number written with leading zeros to the width its field has.
std::string Padded(int value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

int DigitAt(std::string_view digits, int index) { return digits[static_cast<std::size_t>(index)] - '0'; }

// The explanation about a whole field of the record, whichever byte of it
// was marked.
Explanation AboutField(ExplainKind kind, std::string_view line, Field field, const ExplainContext& context,
                       bool numeric = false) {
    return Begin(kind, line, field.column, field.width, context, numeric);
}

// The record's type as the rules took it: 11, 32 or -1 when refused.
int TypeOf(std::string_view line) {
    if (!HasDigitsOnly(line, kTypeField)) return -1;
    const std::string_view type = BytesOf(line, kTypeField);
    const int value = DigitAt(type, 0) * 10 + DigitAt(type, 1);
    return (value == kPayment || value == kCollection) ? value : -1;
}

// The header's turnover code that goes with the type, -1 when the header
// gave none (or no header values are known).
int TurnoverCodeOf(int type, const ExplainContext& context) {
    if (context.header == nullptr || type == -1) return -1;
    return type == kPayment ? context.header->paymentTurnoverCode : context.header->collectionTurnoverCode;
}

// The header field the type's turnover code stands in.
Basis TurnoverCodeBasis(int type, const ExplainContext& context) {
    return type == kCollection ? HeaderField(context, "collection_turnover_code", header::kCollectionTurnoverCode)
                               : HeaderField(context, "payment_turnover_code", header::kPaymentTurnoverCode);
}

// The faults of the header that concern the turnover code a record of the
// type takes: a refused code stays in use, so every record's relation to it
// follows from that one fault. A relation broken by the code 0 follows from
// the fault of that code on this very record (B4), when it was reported.
std::vector<FaultCause> TurnoverCodeCauses(int type, bool zeroCode, const ExplainContext& context) {
    const std::initializer_list<Rule> payment = {Rule::U15, Rule::U16};
    const std::initializer_list<Rule> collection = {Rule::U18, Rule::U19, Rule::U20};
    const std::initializer_list<Rule>& rules = type == kCollection ? collection : payment;
    std::vector<FaultCause> causes;
    for (const EarlierFault& fault : context.earlierFaults) {
        bool cause = zeroCode && fault.rule == Rule::B4 && fault.line == context.lineNumber;
        for (Rule rule : rules) cause = cause || fault.rule == rule;
        if (cause) causes.push_back(FaultCause{fault.rule, fault.line, fault.column + 1});
    }
    return causes;
}

// The home bank's agenda of the record's account, as the rules derive it.
int AgendaOf(std::string_view line) {
    return DeriveHomeAgenda(BytesOf(line, kPrefixField), BytesOf(line, kAccountField));
}

// The account number with one of its digits replaced.
std::string WithDigit(std::string_view account, int index, int digit) {
    std::string changed(account);
    changed[static_cast<std::size_t>(index)] = static_cast<char>('0' + digit);
    return changed;
}

// The line too long (cut by the reader) or too short for a record. Only
// blanks past the record's 63 characters can go without a doubt; the line
// must keep its line end, or it would be no record at all.
Explanation LengthFault(std::string_view line, const ExplainContext& context) {
    Explanation explanation;
    explanation.kind = ExplainKind::Length;
    const bool endsWithCr = !line.empty() && line.back() == '\r';
    const int readLength = static_cast<int>(line.size()) - (endsWithCr ? 1 : 0);
    const int length = context.trueLength >= 0 ? context.trueLength : readLength;
    explanation.at = LinePlace{context.lineNumber, 1, length};
    explanation.found.bytes = std::string(line.substr(0, static_cast<std::size_t>(readLength)));
    explanation.found.length = length;
    explanation.found.lineEnd = context.lineEnd;
    explanation.found.surplusBlanksOnly = context.surplusBlanksOnly;
    explanation.allowed.minLength = kRecordCharacters;
    explanation.allowed.maxLength = kRecordCharacters;
    explanation.basis.push_back(FormatTable("record_layout"));
    if (length > kRecordCharacters && context.surplusBlanksOnly && context.lineEnd != LineEnd::None) {
        const int surplus = length - kRecordCharacters;
        explanation.fix = Fix{FixTier::Safe,
                              FixReason::TrailingBlanks,
                              {ByteEdit{LinePlace{context.lineNumber, kRecordCharacters + 1, surplus},
                                        context.lineOffset + kRecordCharacters, std::string()}}};
    }
    return explanation;
}

// A field of digits with a non-digit: the whole field, of the form digits.
Explanation DigitsFault(std::string_view line, Field field, const ExplainContext& context) {
    Explanation explanation = AboutField(ExplainKind::Form, line, field, context);
    explanation.allowed.form = "digits";
    explanation.basis.push_back(FormatTable("record_layout"));
    return explanation;
}

// The specific symbol's rules hold for this account only because the
// header's pooling account does not exempt it.
Basis PoolingAccountBasis(const ExplainContext& context) {
    return HeaderField(context, "pooling_account", header::kPoolingAccount, BasisKind::PoolingAccount);
}

void AddAgendaKey(Explanation& explanation, int agenda) {
    explanation.allowed.relationKey.emplace_back("agenda", std::to_string(agenda));
}

// No agenda: the home bank's table gives none for the account's last digit
// with its agenda digit and digit 8. The row of that last digit says which
// values of the deciding digit would give one; that the number was
// mistyped is only a guess.
Explanation AgendaNotFound(std::string_view line, const ExplainContext& context) {
    Explanation explanation = AboutField(ExplainKind::Relation, line, kAccountField, context);
    const std::string_view prefix = BytesOf(line, kPrefixField);
    const std::string_view account = BytesOf(line, kAccountField);
    Allowed& allowed = explanation.allowed;
    allowed.relationKey.emplace_back("last_digit", std::string(1, account[kLastDigit]));
    const auto digitsGivingAgenda = [&](int index) {
        std::vector<std::string> digits;
        for (int d = 0; d <= 9; ++d) {
            if (DeriveHomeAgenda(prefix, WithDigit(account, index, d)) != 0) digits.push_back(std::to_string(d));
        }
        return digits;
    };
    std::vector<std::string> byDigit8 = digitsGivingAgenda(kDigit8);
    std::vector<std::string> byAgendaDigit = digitsGivingAgenda(kAgendaDigit);
    if (!byDigit8.empty()) {
        allowed.relationKey.emplace_back("digit_8", std::string(1, account[kDigit8]));
        allowed.values = std::move(byDigit8);
    } else if (!byAgendaDigit.empty()) {
        allowed.relationKey.emplace_back("agenda_digit", std::string(1, account[kAgendaDigit]));
        allowed.values = std::move(byAgendaDigit);
    }
    explanation.basis.push_back(FormatTable(kHomeAgendaTable));
    explanation.hint = ExplainHint::AgendaNotFound;
    return explanation;
}

// A collection to an account whose kind admits none: the agendas that do.
Explanation CollectionRefused(std::string_view line, const ExplainContext& context) {
    Explanation explanation = AboutField(ExplainKind::Relation, line, kTypeField, context, true);
    explanation.allowed.relationKey.emplace_back("transaction_type", Padded(kCollection, 2));
    AddAgendaKey(explanation, AgendaOf(line));
    for (int agenda = 0; agenda < 32; ++agenda) {
        if (IsCollectionAgenda(agenda)) explanation.allowed.values.push_back(std::to_string(agenda));
    }
    explanation.basis.push_back(FormatTable("collection_agendas"));
    explanation.basis.push_back(FormatTable(kHomeAgendaTable));
    return explanation;
}

// The relation agenda digit - account group - turnover code: the row of
// the agenda digit admits some groups, and for them some turnover codes.
// A group outside the row is the fault when there is one; otherwise the
// header's turnover code is.
Explanation AgendaGroupCodeFault(std::string_view line, const ExplainContext& context) {
    const std::string_view account = BytesOf(line, kAccountField);
    const int agendaDigit = DigitAt(account, kAgendaDigit);
    const int group = DigitAt(account, kGroupDigit) * 10 + DigitAt(account, kGroupDigit + 1);
    const int type = TypeOf(line);
    const int code = TurnoverCodeOf(type, context);

    // The row's groups are those some code admits; for an admitted group the
    // row's codes are the same.
    const auto groupAdmits = [agendaDigit](int g) {
        for (int c = 0; c < 100; ++c) {
            if (CheckAgendaGroupCode(agendaDigit, g, c)) return true;
        }
        return false;
    };
    std::vector<std::string> groups;
    for (int g = 0; g < 100; ++g) {
        if (groupAdmits(g)) groups.push_back(Padded(g, 2));
    }
    const bool groupAdmitted = groupAdmits(group);

    Explanation explanation;
    if (!groupAdmitted) {
        explanation = Begin(ExplainKind::Relation, line, kGroupField.column, kGroupField.width, context);
        explanation.allowed.relationKey.emplace_back("agenda_digit", std::to_string(agendaDigit));
        explanation.allowed.values = std::move(groups);
    } else {
        explanation = AboutField(ExplainKind::Relation, line, kAccountField, context);
        explanation.allowed.relationKey.emplace_back("agenda_digit", std::to_string(agendaDigit));
        explanation.allowed.relationKey.emplace_back("account_group", Padded(group, 2));
        for (int c = 0; c < 100; ++c) {
            if (CheckAgendaGroupCode(agendaDigit, group, c)) explanation.allowed.values.push_back(Padded(c, 2));
        }
        explanation.causedBy = TurnoverCodeCauses(type, code == 0, context);
    }
    explanation.basis.push_back(FormatTable("agenda_group_code"));
    explanation.basis.push_back(TurnoverCodeBasis(type, context));
    return explanation;
}

// The relation transaction type - district - agenda digit: the row of the
// type and the district admits some agenda digits.
Explanation TypeDistrictAgendaFault(std::string_view line, const ExplainContext& context) {
    const std::string_view account = BytesOf(line, kAccountField);
    const int type = TypeOf(line);
    Explanation explanation =
        Begin(ExplainKind::Relation, line, kAgendaDigitField.column, kAgendaDigitField.width, context);
    explanation.allowed.relationKey.emplace_back("transaction_type", Padded(type, 2));
    explanation.allowed.relationKey.emplace_back("district", std::string(account.substr(kDigit8, 2)));
    for (int d = 0; d <= 9; ++d) {
        if (CheckTypeDistrictAgenda(type == kPayment, WithDigit(account, kAgendaDigit, d))) {
            explanation.allowed.values.push_back(std::to_string(d));
        }
    }
    explanation.basis.push_back(FormatTable("type_district_agenda"));
    return explanation;
}

// A renumbered account and the header's turnover code of the record's type:
// the codes the account's kind admits.
Explanation AgendaCodeFault(std::string_view line, const ExplainContext& context, bool (*admits)(int)) {
    const int type = TypeOf(line);
    Explanation explanation = AboutField(ExplainKind::Relation, line, kAccountField, context);
    AddAgendaKey(explanation, AgendaOf(line));
    for (int c = 0; c < 100; ++c) {
        if (admits(c)) explanation.allowed.values.push_back(Padded(c, 2));
    }
    explanation.basis.push_back(FormatTable("agenda_turnover_code"));
    explanation.basis.push_back(TurnoverCodeBasis(type, context));
    explanation.causedBy = TurnoverCodeCauses(type, TurnoverCodeOf(type, context) == 0, context);
    return explanation;
}

}  // namespace

Explanation TransactionFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context) {
    // Every rule but the length's judges a line of the record's length.
    if (rule != Rule::B1 && line.size() < static_cast<std::size_t>(kRecordLength)) {
        return Begin(ExplainKind::Form, line, column, count, context);
    }
    switch (rule) {
    case Rule::B1: return LengthFault(line, context);
    case Rule::B2: {
        // The record loop takes a line for a record by this tag, so in a
        // check of a file a record never has another: nothing tells what a
        // line with another tag was meant to be, and nothing is offered.
        Explanation explanation = AboutField(ExplainKind::Value, line, kTagField, context);
        explanation.expected = std::string(kTag);
        explanation.basis.push_back(FormatTable("record_layout"));
        return explanation;
    }
    case Rule::B3: {
        Explanation explanation = AboutField(ExplainKind::OneOf, line, kTypeField, context, true);
        explanation.allowed.values = {Padded(kPayment, 2), Padded(kCollection, 2)};
        explanation.basis.push_back(FormatTable("transaction_types"));
        return explanation;
    }
    case Rule::B4: {
        // The type is sound; the header gives it the turnover code 0. The
        // codes of the type's set without 0 would do.
        const int type = TypeOf(line);
        Explanation explanation = AboutField(ExplainKind::Relation, line, kTypeField, context, true);
        explanation.allowed.relationKey.emplace_back("transaction_type", Padded(type, 2));
        for (int c = 1; c < 100; ++c) {
            if (type == kPayment ? IsPaymentTurnoverCode(c) : IsCollectionTurnoverCode(c)) {
                explanation.allowed.values.push_back(Padded(c, 2));
            }
        }
        explanation.basis.push_back(TurnoverCodeBasis(type, context));
        explanation.basis.push_back(FormatTable("turnover_codes"));
        explanation.causedBy = TurnoverCodeCauses(type, false, context);
        return explanation;
    }
    case Rule::B5: return DigitsFault(line, kAmountField, context);
    case Rule::B6: {
        Explanation explanation = AboutField(ExplainKind::Form, line, kDateField, context);
        explanation.allowed.form = "yymmdd";
        explanation.basis.push_back(FormatTable("record_layout"));
        return explanation;
    }
    case Rule::B7: {
        Explanation explanation = AboutField(ExplainKind::Value, line, kDateMonthField, context);
        if (context.header != nullptr) explanation.expected = context.header->period;
        explanation.basis.push_back(HeaderField(context, "period", header::kPeriod));
        return explanation;
    }
    case Rule::B8: return DigitsFault(line, kBankCodeField, context);
    case Rule::B9: return DigitsFault(line, kPrefixField, context);
    case Rule::B10:
        return CheckDigitFault(line, kPrefixField, kPrefixCheckWeights, kAccountCheckModulus, "prefix_check_digits",
                               context);
    case Rule::B11: return DigitsFault(line, kAccountField, context);
    case Rule::B12:
        return CheckDigitFault(line, kAccountField, kAccountCheckWeights, kAccountCheckModulus, "account_check_digits",
                               context);
    case Rule::B13: {
        Explanation explanation = AboutField(ExplainKind::NoneOf, line, kAccountField, context);
        explanation.allowed.values = {std::string(kZeroAccount)};
        explanation.basis.push_back(FormatTable("record_layout"));
        return explanation;
    }
    case Rule::B14: return DigitsFault(line, kSpecificSymbolField, context);
    case Rule::B15: return DigitsFault(line, kConstantSymbolField, context);
    case Rule::B16: {
        // The general list holds for every bank, the home bank's own list
        // besides it for the home bank; a bank code with a non-digit is no
        // home bank.
        const std::string_view bankCode = BytesOf(line, kBankCodeField);
        const bool homeBank = HasDigitsOnly(line, kBankCodeField) && IsHomeBankCode(bankCode);
        Explanation explanation = AboutField(ExplainKind::NoneOf, line, kConstantSymbolField, context, true);
        explanation.allowed.relationKey.emplace_back("bank_code", std::string(bankCode));
        for (int v = 0; v < 10000; ++v) {
            if (!IsConstantSymbolAllowedFor(v, homeBank)) explanation.allowed.values.push_back(Padded(v, 4));
        }
        explanation.basis.push_back(FormatTable("forbidden_constant_symbols"));
        return explanation;
    }
    case Rule::B17: return AgendaNotFound(line, context);
    case Rule::B18: return CollectionRefused(line, context);
    case Rule::B19: {
        Explanation explanation = AboutField(ExplainKind::NoneOf, line, kSpecificSymbolField, context);
        explanation.allowed.values = {std::string(kZeroSymbol)};
        AddAgendaKey(explanation, AgendaOf(line));
        explanation.basis.push_back(FormatTable(kHomeAgendaTable));
        explanation.basis.push_back(PoolingAccountBasis(context));
        return explanation;
    }
    case Rule::B20: {
        Explanation explanation = CheckDigitFault(line, kSpecificSymbolField, kSymbolCheckWeights, kSymbolCheckModulus,
                                                  "symbol_check_digits", context);
        AddAgendaKey(explanation, AgendaOf(line));
        explanation.basis.push_back(FormatTable(kHomeAgendaTable));
        explanation.basis.push_back(PoolingAccountBasis(context));
        return explanation;
    }
    case Rule::B21: return AgendaGroupCodeFault(line, context);
    case Rule::B22: return TypeDistrictAgendaFault(line, context);
    case Rule::B23: return AgendaCodeFault(line, context, [](int code) { return code == kRenumberedDepositCode; });
    case Rule::B24: return AgendaCodeFault(line, context, IsRenumberedLemvoCode);
    case Rule::B25: {
        Explanation explanation =
            Begin(ExplainKind::Value, line, kSpecificSymbol, static_cast<int>(kLemvoSymbolStart.size()), context);
        explanation.expected = std::string(kLemvoSymbolStart);
        AddAgendaKey(explanation, AgendaOf(line));
        explanation.basis.push_back(FormatTable(kHomeAgendaTable));
        return explanation;
    }
    case Rule::B26: {
        Explanation explanation = AboutField(ExplainKind::Value, line, kPrefixField, context);
        explanation.expected = std::string(kZeroPrefix);
        AddAgendaKey(explanation, AgendaOf(line));
        explanation.basis.push_back(FormatTable(kHomeAgendaTable));
        return explanation;
    }
    default: return Begin(ExplainKind::Form, line, column, count, context);
    }
}

}  // namespace lorvik::rules::explain
