// What the rules of the header, the company name, the text and symbol lines,
// the trailer and the record sequence expect.
//
// Each explanation re-applies the layout, the code tables and the checks the
// rule itself uses. Fixes are offered only where the meaning of the data
// cannot be guessed wrong: a line end or blanks the producer's program added
// or forgot, a lower-case flag, a mistyped tag on a line of its kind's exact
// form, a trailer written from the records. Amounts, accounts, codes,
// symbols, dates, the period and the order of the lines are never rewritten.
#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <string>

#include "rules/AccountTables.h"
#include "rules/ExplainParts.h"
#include "rules/FieldChecks.h"
#include "rules/LineForm.h"
#include "rules/LineRules.h"
#include "rules/RecordLayout.h"

namespace lorvik::rules::explain {

namespace {

// The keys of the format's tables an expectation can come from.
constexpr std::string_view kLayoutTable = "record_layout";
constexpr std::string_view kPaymentCodesTable = "payment_turnover_codes";
constexpr std::string_view kCollectionCodesTable = "collection_turnover_codes";
constexpr std::string_view kCodeRelationTable = "turnover_code_relation";
constexpr std::string_view kRecordSequenceTable = "record_sequence";

// The forms of a field.
constexpr std::string_view kDigitsForm = "digits";
constexpr std::string_view kDateForm = "yymmdd";
constexpr std::string_view kMonthForm = "yymm";
constexpr std::string_view kTextForm = "text";

// The lengths a line may have, without its line end: the tag and at least
// one character, at most as many as its read limit leaves beside the CR.
constexpr int kShortestTextLine = 4;
constexpr int kHeaderCharacters = header::kLength - 1;
constexpr int kCompanyNameCharacters = companyName::kReadLimit - 1;
constexpr int kTextLineCharacters = kTextLineLimit - 1;
constexpr int kSymbolLineCharacters = kSymbolLineLimit - 1;
constexpr int kTrailerCharacters = trailer::kLength - 1;
constexpr int kRecordCharacters = record::kRecordLength - 1;

constexpr std::string_view kRecordTag = "BZ:";
constexpr std::string_view kCrLf = "\r\n";
// The tags of every kind of line: a line with one of them is that kind of
// line out of its place, not a mistyped tag.
constexpr std::array<std::string_view, 8> kLineTags = {header::kTag,   companyName::kTag, kRecordTag,
                                                       kTextLineTag,   kSymbolTags[0],    kSymbolTags[1],
                                                       kSymbolTags[2], trailer::kTag};

bool EndsWithCr(std::string_view line) { return !line.empty() && line.back() == '\r'; }

// The line as read without its CR.
int ReadLength(std::string_view line) { return static_cast<int>(line.size()) - (EndsWithCr(line) ? 1 : 0); }

// What stands there, with the line's true length and end: the reader keeps
// them for a line cut at its read limit; without them, the line as read
// says what it can.
FoundValue LengthFound(std::string_view line, int column, int count, const ExplainContext& context) {
    FoundValue found = FoundAt(line, column, count, false);
    if (context.trueLength >= 0) {
        found.length = context.trueLength;
        found.lineEnd = context.lineEnd;
        found.surplusBlanksOnly = context.surplusBlanksOnly;
    } else {
        found.length = ReadLength(line);
        found.lineEnd = EndsWithCr(line) ? LineEnd::Cr : LineEnd::None;
    }
    return found;
}

// One edit of the line the fault is on, from the 0-based column.
ByteEdit EditOfLine(const ExplainContext& context, int column, int deleted, std::string_view insert) {
    ByteEdit edit;
    edit.place = LinePlace{context.lineNumber, column + 1, deleted};
    edit.offset = context.lineOffset + column;
    edit.insert = std::string(insert);
    return edit;
}

Fix FixOf(FixTier tier, FixReason reason, ByteEdit edit) {
    Fix fix;
    fix.tier = tier;
    fix.reason = reason;
    fix.edits.push_back(std::move(edit));
    return fix;
}

// Whether everything past width characters of the line is blanks and a line
// end follows them: then the blanks can go and the line keeps its meaning.
// What the reader skipped of a cut line only the context can tell.
bool SurplusIsBlanks(std::string_view line, int width, const FoundValue& found) {
    if (found.length <= width || found.lineEnd == LineEnd::None) return false;
    const int read = ReadLength(line);
    for (int column = width; column < read; ++column) {
        if (line[static_cast<std::size_t>(column)] != ' ') return false;
    }
    return found.length <= read || found.surplusBlanksOnly;
}

// A line of the wrong length. Where its characters past the fixed width are
// blanks alone, removing them is safe.
Explanation LengthFault(std::string_view line, int column, int count, const ExplainContext& context, int minLength,
                        int maxLength, bool blanksRemovable) {
    Explanation explanation = Begin(ExplainKind::Length, line, column, count, context);
    explanation.found = LengthFound(line, column, count, context);
    explanation.allowed.minLength = minLength;
    explanation.allowed.maxLength = maxLength;
    explanation.basis.push_back(FormatTable(kLayoutTable));
    if (blanksRemovable && SurplusIsBlanks(line, maxLength, explanation.found)) {
        explanation.fix = FixOf(FixTier::Safe, FixReason::TrailingBlanks,
                                EditOfLine(context, maxLength, explanation.found.length - maxLength, {}));
    }
    return explanation;
}

// A line that must begin with its tag. Where the rest of the line has
// exactly the form of its kind and the tag it has is no other kind's, the
// tag was mistyped; writing the right one is for the person to confirm.
Explanation TagFault(std::string_view line, std::string_view tag, const ExplainContext& context,
                     bool restHasForm = false) {
    Explanation explanation = Begin(ExplainKind::Value, line, 0, static_cast<int>(tag.size()), context);
    explanation.expected = std::string(tag);
    explanation.basis.push_back(FormatTable(kLayoutTable));
    const std::string_view found = BytesAt(line, 0, static_cast<int>(tag.size()));
    const bool otherKind = std::find(kLineTags.begin(), kLineTags.end(), found) != kLineTags.end();
    if (restHasForm && !otherKind) {
        explanation.fix =
            FixOf(FixTier::Confirm, FixReason::MistypedTag, EditOfLine(context, 0, static_cast<int>(tag.size()), tag));
    }
    return explanation;
}

// The rest of a header record: a CRC flag, then digits with a valid
// creation date and period among them.
bool HasHeaderForm(std::string_view line) {
    using namespace header;
    if (static_cast<int>(line.size()) != kLength ||
        header::kCrcFlags.find(line[header::kCrcFlag.column]) == std::string_view::npos) {
        return false;
    }
    const int digitCount = kCollectionTurnoverCode.column + kCollectionTurnoverCode.width - kPoolingPrefix.column;
    return FindNonDigit(line, kPoolingPrefix.column, digitCount) == kNoColumn &&
           IsValidDate(FieldOf(line, kCreationDate), DateKind::YYMMDD) &&
           IsValidDate(FieldOf(line, kPeriod), DateKind::YYMM);
}

// The rest of a line of text: text bytes up to its CR, not blanks alone.
bool HasTextForm(std::string_view line) {
    constexpr int kText = 3;
    if (!EndsWithCr(line) || static_cast<int>(line.size()) <= kText + 1) return false;
    const std::string_view text = line.substr(kText, line.size() - kText - 1);
    return FindDisallowed(line, kText) == kNoColumn && text.find_first_not_of(' ') != std::string_view::npos;
}

// The rest of a trailer record: its control values, digits alone.
bool HasTrailerForm(std::string_view line) {
    using namespace trailer;
    const Field last = kControlFields.back();
    return static_cast<int>(line.size()) == kLength &&
           FindNonDigit(line, kControlFields[0].column, last.column + last.width - kControlFields[0].column) ==
               kNoColumn;
}

// A field of a form (digits, a date, a month): what the whole field holds.
Explanation FormFault(std::string_view line, Field field, std::string_view form, const ExplainContext& context) {
    Explanation explanation = Begin(ExplainKind::Form, line, field.column, field.width, context, form == kDigitsForm);
    explanation.allowed.form = std::string(form);
    explanation.basis.push_back(FormatTable(kLayoutTable));
    return explanation;
}

// A byte of free text that is no letter, digit or allowed sign.
Explanation TextByteFault(std::string_view line, int column, const ExplainContext& context) {
    Explanation explanation = Begin(ExplainKind::Form, line, column, 1, context);
    explanation.allowed.form = std::string(kTextForm);
    explanation.basis.push_back(FormatTable(kLayoutTable));
    return explanation;
}

// The last two digits of a number from 0 up.
std::string TwoDigits(int value) {
    const int last = value % 100;
    return {static_cast<char>('0' + last / 10), static_cast<char>('0' + last % 10)};
}

// The members of a table of two-digit codes, as the field writes them.
std::vector<std::string> CodesOf(const detail::CodeSet& codes) {
    std::vector<std::string> values;
    for (std::size_t code = 0; code < codes.size(); ++code) {
        if (codes[code]) values.push_back(TwoDigits(static_cast<int>(code)));
    }
    return values;
}

Explanation TurnoverCodeFault(std::string_view line, Field field, const detail::CodeSet& codes, std::string_view table,
                              const ExplainContext& context) {
    Explanation explanation = Begin(ExplainKind::OneOf, line, field.column, field.width, context, true);
    explanation.allowed.values = CodesOf(codes);
    explanation.basis.push_back(FormatTable(table));
    return explanation;
}

// A turnover code the pooling account fixes.
Explanation PoolingAccountCode(std::string_view line, Field field, int code, const ExplainContext& context) {
    Explanation explanation = Begin(ExplainKind::Value, line, field.column, field.width, context, true);
    explanation.expected = TwoDigits(code);
    explanation.allowed.values = {TwoDigits(code)};
    explanation.allowed.relationKey = {{"pooling_account", std::string(header::kAccountWithCode63)}};
    explanation.basis.push_back(
        HeaderField(context, InfoOf(Rule::U7).field, header::kPoolingAccount, BasisKind::PoolingAccount));
    return explanation;
}

// A month count as the period writes it, RRMM.
std::string PeriodText(int monthCount) {
    return TwoDigits((monthCount - 1) / 12) + TwoDigits((monthCount - 1) % 12 + 1);
}

std::string IsoDay(const LocalDate& day) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

// The period admitted on the day of the check: last, this or next month.
Explanation PeriodFault(std::string_view line, const ExplainContext& context) {
    Explanation explanation = Begin(ExplainKind::Range, line, header::kPeriod.column, header::kPeriod.width, context);
    const int today = MonthCount(context.checkDay.year, context.checkDay.month);
    explanation.allowed.low = PeriodText(today - kPeriodMonthsBack);
    explanation.allowed.high = PeriodText(today + kPeriodMonthsAhead);
    explanation.allowed.form = std::string(kMonthForm);
    Basis day;
    day.kind = BasisKind::CheckDay;
    day.day = IsoDay(context.checkDay);
    explanation.basis.push_back(std::move(day));
    explanation.hint = ExplainHint::PeriodByCheckDay;
    return explanation;
}

// Payments of code 65 admit collections of no code but 0: the rules do not
// say which of the two codes is wrong.
Explanation CodeRelationFault(std::string_view line, int column, int count, const ExplainContext& context) {
    Explanation explanation = Begin(ExplainKind::Relation, line, column, count, context);
    explanation.allowed.relationKey = {{std::string(InfoOf(Rule::U14).field), TwoDigits(header::kCode65)}};
    explanation.allowed.values = {TwoDigits(header::kCode65CollectionCode)};
    explanation.basis.push_back(FormatTable(kCodeRelationTable));
    return explanation;
}

Explanation HeaderFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context) {
    using namespace header;
    switch (rule) {
    case Rule::U1: return LengthFault(line, column, count, context, kHeaderCharacters, kHeaderCharacters, true);
    case Rule::U2: return TagFault(line, kTag, context, HasHeaderForm(line));
    case Rule::U3: {
        Explanation explanation = Begin(ExplainKind::OneOf, line, kCrcFlag.column, kCrcFlag.width, context);
        for (char flag : kCrcFlags) explanation.allowed.values.emplace_back(1, flag);
        explanation.basis.push_back(FormatTable(kLayoutTable));
        // A flag written in lower case means the same letter.
        const std::string_view flag = BytesAt(line, kCrcFlag.column, kCrcFlag.width);
        if (flag == "a" || flag == "n") {
            const std::string upper(1, static_cast<char>(flag[0] - 'a' + 'A'));
            explanation.fix = FixOf(FixTier::Confirm, FixReason::CrcFlagCase,
                                    EditOfLine(context, kCrcFlag.column, kCrcFlag.width, upper));
        }
        return explanation;
    }
    case Rule::U4: return FormFault(line, kPoolingPrefix, kDigitsForm, context);
    case Rule::U5:
        return CheckDigitFault(line, kPoolingPrefix, kPrefixCheckWeights, kAccountCheckModulus, "prefix_check_digits",
                               context);
    case Rule::U6: return FormFault(line, kPoolingAccount, kDigitsForm, context);
    case Rule::U7:
        return CheckDigitFault(line, kPoolingAccount, kAccountCheckWeights, kAccountCheckModulus,
                               "account_check_digits", context);
    case Rule::U8: {
        Explanation explanation = Begin(ExplainKind::Value, line, column, count, context);
        explanation.expected = std::string(1, kPoolingAccountLastDigit);
        explanation.basis.push_back(FormatTable(kLayoutTable));
        return explanation;
    }
    case Rule::U9: return FormFault(line, kFileSeqNo, kDigitsForm, context);
    case Rule::U10: return FormFault(line, kCreationDate, kDateForm, context);
    case Rule::U11: return FormFault(line, kPeriod, kMonthForm, context);
    case Rule::U12: return PeriodFault(line, context);
    case Rule::U13: return FormFault(line, kCompanyNumber, kDigitsForm, context);
    case Rule::U14: return FormFault(line, kPaymentTurnoverCode, kDigitsForm, context);
    case Rule::U15: return PoolingAccountCode(line, kPaymentTurnoverCode, kCode63AccountPaymentCode, context);
    case Rule::U16:
        return TurnoverCodeFault(line, kPaymentTurnoverCode, detail::kPaymentCodes, kPaymentCodesTable, context);
    case Rule::U17: return FormFault(line, kCollectionTurnoverCode, kDigitsForm, context);
    case Rule::U18:
        return TurnoverCodeFault(line, kCollectionTurnoverCode, detail::kCollectionCodes, kCollectionCodesTable,
                                 context);
    case Rule::U19: return PoolingAccountCode(line, kCollectionTurnoverCode, kCode63AccountCollectionCode, context);
    default: return CodeRelationFault(line, column, count, context);
    }
}

Explanation CompanyNameFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context) {
    switch (rule) {
    case Rule::P1: return LengthFault(line, column, count, context, kShortestTextLine, kCompanyNameCharacters, false);
    // The rule trims the name's blanks, so blanks past its longest
    // length can go without changing the name.
    case Rule::P2: return LengthFault(line, column, count, context, kShortestTextLine, kCompanyNameCharacters, true);
    case Rule::P3: return TagFault(line, companyName::kTag, context, HasTextForm(line));
    case Rule::P4: return TextByteFault(line, column, context);
    default: {
        Explanation explanation = Begin(ExplainKind::Form, line, column, count, context);
        explanation.allowed.form = std::string(kTextForm);
        explanation.basis.push_back(FormatTable(kLayoutTable));
        return explanation;
    }
    }
}

Explanation TextLineFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context) {
    switch (rule) {
    case Rule::T1:
    case Rule::T3: return LengthFault(line, column, count, context, kShortestTextLine, kTextLineCharacters, false);
    case Rule::T2: return TagFault(line, kTextLineTag, context, HasTextForm(line));
    default: return TextByteFault(line, column, context);
    }
}

Explanation SymbolLineFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context) {
    switch (rule) {
    case Rule::S1:
    case Rule::S3: return LengthFault(line, column, count, context, kShortestTextLine, kSymbolLineCharacters, false);
    case Rule::S2: return TagFault(line, context.symbolTag, context);
    default: {
        // The symbol's digits: the line is judged on its first 14 bytes.
        const int judged = std::min(static_cast<int>(line.size()), kSymbolLineLimit);
        const int tagLength = static_cast<int>(kSymbolTags[0].size());
        return FormFault(line, Field{tagLength, judged - 1 - tagLength}, kDigitsForm, context);
    }
    }
}

// The faults reported before this one on the given lines.
std::vector<FaultCause> FaultsOn(const ExplainContext& context, std::span<const std::int64_t> lines) {
    std::vector<FaultCause> causes;
    for (const EarlierFault& fault : context.earlierFaults) {
        if (std::find(lines.begin(), lines.end(), fault.line) != lines.end()) {
            causes.push_back(FaultCause{fault.rule, fault.line, fault.column + 1});
        }
    }
    return causes;
}

// A line judged as a text line that was not one (a record that had no text
// line before it, a trailer right after a record) leaves its faults behind.
std::vector<FaultCause> TextLineTakenWrongly(const ExplainContext& context, std::int64_t textLine) {
    std::vector<FaultCause> causes;
    for (const EarlierFault& fault : context.earlierFaults) {
        if (fault.line == textLine && (fault.rule == Rule::T2 || fault.rule == Rule::T3)) {
            causes.push_back(FaultCause{fault.rule, fault.line, fault.column + 1});
        }
    }
    return causes;
}

// A control value of the trailer that differs from the records' total. Only
// when every record was counted is the records' total what the trailer
// should state; even then it is for the person to confirm, since a trailer
// written from the records no longer catches a lost or doubled record.
Explanation ControlValueFault(std::size_t index, std::string_view line, const ExplainContext& context) {
    const Field field = trailer::kControlFields[index];
    Explanation explanation = Begin(ExplainKind::Value, line, field.column, field.width, context, true);
    const RecapTotals all = context.totals != nullptr ? context.totals->totAll : RecapTotals{};
    const bool credit = index < 2;
    Basis records;
    records.kind = BasisKind::Records;
    // The field compared names what was counted: payments or collections.
    records.field = std::string(InfoOf(static_cast<Rule>(static_cast<std::size_t>(Rule::KM1) + index)).field);
    records.count = credit ? all.nCount11 : all.nCount32;
    records.sum = std::to_string(credit ? all.llSum11 : all.llSum32);
    records.uncountedLines.assign(context.uncountedRecordLines.begin(), context.uncountedRecordLines.end());
    explanation.basis.push_back(std::move(records));
    explanation.causedBy = FaultsOn(context, context.uncountedRecordLines);

    const std::int64_t total = ControlTotal(all, index);
    std::string digits = std::to_string(total);
    const bool fits = total >= 0 && static_cast<int>(digits.size()) <= field.width;
    if (context.uncountedRecordLines.empty() && fits) {
        digits.insert(0, static_cast<std::size_t>(field.width) - digits.size(), '0');
        explanation.expected = digits;
        explanation.fix = FixOf(FixTier::Confirm, FixReason::TrailerFromRecords,
                                EditOfLine(context, field.column, field.width, digits));
    }
    return explanation;
}

Explanation TrailerFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context) {
    switch (rule) {
    case Rule::K1: {
        // A whole trailer at the very end of the data lacks only its line end.
        Explanation explanation =
            LengthFault(line, column, count, context, kTrailerCharacters, kTrailerCharacters, false);
        if (explanation.found.length == kTrailerCharacters && explanation.found.lineEnd == LineEnd::None &&
            context.lineEndsData) {
            explanation.fix =
                FixOf(FixTier::Safe, FixReason::TrailerLineEnd, EditOfLine(context, kTrailerCharacters, 0, kCrLf));
        }
        return explanation;
    }
    case Rule::K2: {
        Explanation explanation =
            LengthFault(line, column, count, context, kTrailerCharacters, kTrailerCharacters, true);
        // The data ended where the trailer was due: a trailer right after
        // a record was read as its text line.
        if (line.empty()) explanation.causedBy = TextLineTakenWrongly(context, context.lineNumber);
        // A whole trailer ended by LF alone at the very end of the data
        // lacks only the CR before it.
        if (explanation.found.length == kTrailerCharacters + 1 && explanation.found.lineEnd == LineEnd::None &&
            context.lineEndsData && BytesAt(line, kTrailerCharacters, 1) == "\n") {
            explanation.fix =
                FixOf(FixTier::Safe, FixReason::TrailerLineEnd, EditOfLine(context, kTrailerCharacters, 0, "\r"));
        }
        return explanation;
    }
    case Rule::K3: return TagFault(line, trailer::kTag, context, HasTrailerForm(line));
    case Rule::KN1:
    case Rule::KN2:
    case Rule::KN3:
    case Rule::KN4: {
        const auto index = static_cast<std::size_t>(rule) - static_cast<std::size_t>(Rule::KN1);
        return FormFault(line, trailer::kControlFields[index], kDigitsForm, context);
    }
    default:
        return ControlValueFault(static_cast<std::size_t>(rule) - static_cast<std::size_t>(Rule::KM1), line, context);
    }
}

Explanation SequenceFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context) {
    Explanation explanation = Begin(ExplainKind::Sequence, line, column, count, context);
    explanation.found = LengthFound(line, column, count, context);
    explanation.basis.push_back(FormatTable(kRecordSequenceTable));
    if (rule == Rule::R3) {
        // Nothing may follow the trailer; end-of-file bytes, line ends and
        // blanks there carry nothing and can go.
        explanation.allowed.maxLength = 0;
        if (context.afterTrailerOnlyFiller && context.bytesAfterTrailer > 0 &&
            context.bytesAfterTrailer <= std::numeric_limits<int>::max()) {
            explanation.fix = FixOf(FixTier::Safe, FixReason::SurplusAfterTrailer,
                                    EditOfLine(context, 0, static_cast<int>(context.bytesAfterTrailer), {}));
        }
        return explanation;
    }
    // A transaction record is due: its tag and its 63 characters.
    explanation.allowed.values = {std::string(kRecordTag)};
    explanation.allowed.minLength = kRecordCharacters;
    explanation.allowed.maxLength = kRecordCharacters;
    explanation.hint = ExplainHint::RecordExpected;
    if (rule == Rule::R1 && context.previousLine == LineKind::Text) {
        explanation.causedBy = TextLineTakenWrongly(context, context.lineNumber - 1);
    }
    return explanation;
}

}  // namespace

Explanation LineFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context) {
    if (rule <= Rule::U20) return HeaderFault(rule, line, column, count, context);
    if (rule <= Rule::P5) return CompanyNameFault(rule, line, column, count, context);
    if (rule >= Rule::T1 && rule <= Rule::T4) return TextLineFault(rule, line, column, count, context);
    if (rule >= Rule::S1 && rule <= Rule::S4) return SymbolLineFault(rule, line, column, count, context);
    if (rule >= Rule::K1 && rule <= Rule::KM4) return TrailerFault(rule, line, column, count, context);
    if (rule >= Rule::R1) return SequenceFault(rule, line, column, count, context);
    // The transaction record's rules are explained with their record.
    return Begin(ExplainKind::Form, line, column, count, context);
}

}  // namespace lorvik::rules::explain
