// What a fault's rule expects, beside the protocol's message: what was found
// at the marked place, what the rule would accept there or which set, range,
// form or arithmetic it holds the bytes to, where that expectation comes from
// (a table of the format, a header field, the records counted, the check
// day), which earlier faults this one follows from, and, for the few faults
// whose mending cannot be a guess, the bytes to write.
//
// An explanation is built only when a front end asks for one (lorvik-check's
// JSON and --explain, the page), from the same tables and functions the
// rules use; the protocol, `lorvik IN OUT` and the dialog never build one.
//
// Bytes of the data stay CP852 here, as they are in the file; the front ends
// show them as text and hex. Amounts and sums are decimal strings: a file's
// total can pass what a double holds exactly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Clock.h"
#include "rules/LineRules.h"
#include "rules/RuleCode.h"
#include "rules/Totals.h"

namespace lorvik {

// What kind of expectation a rule holds the bytes to.
enum class ExplainKind : std::uint8_t {
    Value,     // one exact value
    OneOf,     // a member of a set
    NoneOf,    // no member of a set
    Range,     // between two bounds
    Form,      // a form: digits, a date RRMMDD, text of allowed letters, a tag
    Length,    // a line's length
    Check,     // a check digit's arithmetic
    Relation,  // one row of a relation table (agenda, account group, district)
    Sequence,  // the order of the lines
};
inline constexpr std::array<std::string_view, 9> kExplainKindKeys = {"value",  "one_of", "none_of",  "range",   "form",
                                                                     "length", "check",  "relation", "sequence"};
constexpr std::string_view KeyOf(ExplainKind kind) { return kExplainKindKeys[static_cast<std::size_t>(kind)]; }

// How a line that was read ended.
enum class LineEnd : std::uint8_t { None, Cr, CrLf };
inline constexpr std::array<std::string_view, 3> kLineEndKeys = {"none", "cr", "crlf"};
constexpr std::string_view KeyOf(LineEnd end) { return kLineEndKeys[static_cast<std::size_t>(end)]; }

// A stretch of a line: 1-based line and column, as the protocol prints them.
struct LinePlace {
    std::int64_t line = 0;
    int column = 1;
    int length = 0;

    bool operator==(const LinePlace&) const = default;
};

// What stands at the place the explanation is about.
struct FoundValue {
    std::string bytes;   // the data's bytes (CP852)
    std::string number;  // a numeric field's value in decimal, without leading zeros; empty otherwise
    // A length fault: the line's true length without its line end (the
    // reader keeps it also for a line cut at its read limit), the line end
    // seen, and whether what passes the fixed length is blanks alone.
    // Length -1 for any other fault.
    int length = -1;
    LineEnd lineEnd = LineEnd::None;
    bool surplusBlanksOnly = false;

    bool operator==(const FoundValue&) const = default;
};

// The arithmetic of a check digit: the digits weighed, their weights, the
// weighted sum, its remainder and the remainder it must have. It never
// names a "correct" digit: which digit is wrong cannot be told.
struct CheckArithmetic {
    std::string digits;
    std::vector<int> weights;
    std::int64_t weightedSum = 0;
    int modulus = 0;
    int remainder = 0;
    int requiredRemainder = 0;

    bool operator==(const CheckArithmetic&) const = default;
};

// What the rule allows, in whichever of these members fits its kind.
struct Allowed {
    std::vector<std::string> values;  // one_of, none_of, relation: every member, in order (CP852 bytes)
    std::string low;                  // range: inclusive bounds as the field writes them
    std::string high;
    std::string form;    // form: "digits", "yymmdd", "yymm", "text", "tag", "blanks"
    int minLength = -1;  // length: limits of the line without its line end
    int maxLength = -1;
    std::optional<CheckArithmetic> check;  // check
    // relation: what picks the row of its table (a name and its value), the
    // values above being what that row allows.
    std::vector<std::pair<std::string, std::string>> relationKey;

    bool operator==(const Allowed&) const = default;
};

// Where an expectation comes from.
enum class BasisKind : std::uint8_t {
    FormatTable,     // a fixed table of the format (layout, turnover codes, symbols, agendas)
    HeaderField,     // a field of the header record or the company-name line
    Records,         // what the records added up to
    CheckDay,        // the day of the check
    PoolingAccount,  // the pooling account of the header
};
inline constexpr std::array<std::string_view, 5> kBasisKindKeys = {"format_table", "header_field", "records",
                                                                   "check_day", "pooling_account"};
constexpr std::string_view KeyOf(BasisKind kind) { return kBasisKindKeys[static_cast<std::size_t>(kind)]; }

struct Basis {
    BasisKind kind = BasisKind::FormatTable;
    std::string table;  // FormatTable: the table's key ("record_layout", "turnover_codes", ...)
    // HeaderField, PoolingAccount: the field's key (as kRuleInfo names it),
    // where it stands and its bytes (CP852).
    std::string field;
    LinePlace place;
    std::string text;
    // Records: what was counted (payments or collections, as the rule
    // compares), and the lines of the records that were not counted.
    std::int64_t count = 0;
    std::string sum;  // decimal, hundredths of a koruna
    std::vector<std::int64_t> uncountedLines;
    // CheckDay: the day, YYYY-MM-DD.
    std::string day;

    bool operator==(const Basis&) const = default;
};

// An earlier fault that this one follows from.
struct FaultCause {
    Rule rule{};
    std::int64_t line = 0;
    int column = 1;  // 1-based

    bool operator==(const FaultCause&) const = default;
};

// One edit of the data's bytes. Edits of one fix, and of all fixes offered
// for one check, never overlap, so they apply together.
struct ByteEdit {
    LinePlace place;          // where it begins (length: bytes deleted there)
    std::int64_t offset = 0;  // the same place as a byte offset in the joined data
    std::string insert;       // CP852 bytes written instead

    bool operator==(const ByteEdit&) const = default;
};

// How safe a fix is to apply: safe when the meaning of the data cannot
// change; confirm when the person must accept a warning first.
enum class FixTier : std::uint8_t { Safe, Confirm };
inline constexpr std::array<std::string_view, 2> kFixTierKeys = {"safe", "confirm"};
constexpr std::string_view KeyOf(FixTier tier) { return kFixTierKeys[static_cast<std::size_t>(tier)]; }

// Why a fix is offered; each has its words in the engine's table.
enum class FixReason : std::uint8_t {
    TrailerLineEnd,       // a line end appended after a whole trailer at the end of the data
    SurplusAfterTrailer,  // end-of-file bytes, line ends or blanks after the trailer removed
    TrailingBlanks,       // blanks past the end of a fixed-width line removed
    TrailerFromRecords,   // a trailer's count or sum written from the records
    CrcFlagCase,          // a lower-case CRC flag
    CodePage,             // letters from another code page converted
    LfLineEnds,           // line ends of LF alone made CR LF
    MistypedTag,          // a tag mistyped where the rest of the line has that record's form
};
inline constexpr std::array<std::string_view, 8> kFixReasonKeys = {
    "trailer_line_end", "surplus_after_trailer", "trailing_blanks", "trailer_from_records", "crc_flag_case",
    "code_page",        "lf_line_ends",          "mistyped_tag"};
constexpr std::string_view KeyOf(FixReason reason) { return kFixReasonKeys[static_cast<std::size_t>(reason)]; }

// A fix that rewrites the whole data instead of editing bytes at places:
// line ends of LF alone made CR LF, or the letters of another code page made
// CP852. A file of 100 MB with LF line ends would need millions of edits;
// a conversion is one member, which ConvertData (engine/Fixes.h) applies
// after the edits (they never touch a line end of LF alone or a letter).
enum class DataConversion : std::uint8_t { None, LfLineEnds, FromUtf8, FromWindows1250, FromIso88592 };
inline constexpr std::array<std::string_view, 5> kDataConversionKeys = {"", "lf_line_ends", "from_utf8",
                                                                        "from_windows_1250", "from_iso_8859_2"};
constexpr std::string_view KeyOf(DataConversion conversion) {
    return kDataConversionKeys[static_cast<std::size_t>(conversion)];
}

struct Fix {
    FixTier tier = FixTier::Safe;
    FixReason reason = FixReason::TrailerLineEnd;
    std::vector<ByteEdit> edits;
    DataConversion conversion = DataConversion::None;  // with no edits, for a whole-data fix

    bool operator==(const Fix&) const = default;
};

// A hint where the rules fix nothing and only a guess can be offered (an
// account whose agenda cannot be found, a record expected where another
// line stands); each has its words in the engine's table.
enum class ExplainHint : std::uint8_t {
    None,
    AgendaNotFound,     // the account's number gives no agenda: a mistyped number is likely
    RecordExpected,     // a transaction record was due where this line stands
    CheckDigitUnknown,  // which digit of a checked number is wrong cannot be told
    PeriodByCheckDay,   // the months allowed for the period follow from the check day
};
inline constexpr std::array<std::string_view, 5> kExplainHintKeys = {"", "agenda_not_found", "record_expected",
                                                                     "check_digit_unknown", "period_by_check_day"};
constexpr std::string_view KeyOf(ExplainHint hint) { return kExplainHintKeys[static_cast<std::size_t>(hint)]; }

struct Explanation {
    ExplainKind kind = ExplainKind::Form;
    LinePlace at;  // the stretch the expectation is about
    FoundValue found;
    std::optional<std::string> expected;  // the exact bytes accepted at `at` (CP852), where the rules fix one
    Allowed allowed;
    std::vector<Basis> basis;
    std::vector<FaultCause> causedBy;
    ExplainHint hint = ExplainHint::None;
    std::optional<Fix> fix;

    bool operator==(const Explanation&) const = default;
};

// The kinds of line the record sequence knows, for what came before a fault.
enum class LineKind : std::uint8_t { None, Header, CompanyName, Transaction, Text, Symbol, Trailer, Other };

// An earlier fault, as the context keeps it.
struct EarlierFault {
    Rule rule{};
    std::int64_t line = 0;
    int column = 0;  // 0-based, as reported
};

// What the checker knew when the fault was reported.
struct ExplainContext {
    const HeaderValues* header = nullptr;
    const FileTotals* totals = nullptr;
    // The header record and the company-name line as read (CP852), for the
    // basis of an expectation that comes from one of their fields.
    std::string_view headerLine;
    std::string_view companyLine;
    // The day of the check, by the clock the rules used.
    LocalDate checkDay;
    // The line the fault is on: its number, where it begins in the joined
    // data, and how it really ended (the line as read may be cut at its read
    // limit; then trueLength and lineEnd say what the reader skipped).
    std::int64_t lineNumber = 0;
    std::int64_t lineOffset = 0;
    int trueLength = -1;  // without the line end; -1 when unknown
    LineEnd lineEnd = LineEnd::None;
    bool surplusBlanksOnly = false;
    int lineFeedsSkipped = 0;   // LF bytes inside the skipped rest of a cut line
    bool lineEndsData = false;  // nothing follows the line in the data
    // Data after the trailer (the line the fault is on and all after it):
    // how many bytes to the end of the data, and whether they are only
    // end-of-file bytes (1A), line ends and blanks.
    std::int64_t bytesAfterTrailer = 0;
    bool afterTrailerOnlyFiller = false;
    LineKind previousLine = LineKind::None;
    // The symbol line rules: the name and the tag the line must have.
    std::string_view symbolName;
    std::string_view symbolTag;
    // Lines of transaction records that were not counted in the totals,
    // and the faults reported before this one, in their order.
    std::span<const std::int64_t> uncountedRecordLines;
    std::span<const EarlierFault> earlierFaults;
};

namespace rules {

// The explanation of a fault the rule reported on line (as read, with its
// CR), at the 0-based column with count bytes marked. Pure: it reads only
// its arguments and the format's tables.
Explanation ExplainFault(Rule rule, std::string_view line, int column, int count, const ExplainContext& context);

}  // namespace rules

}  // namespace lorvik
