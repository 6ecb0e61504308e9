// What the rules of the header, the company name, the text and symbol lines,
// the trailer and the record sequence say they expect: a small line that
// makes each rule report, and the explanation it must give. Where an
// explanation names the bytes to write or offers a fix, writing them and
// judging the line again must remove the fault.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Clock.h"
#include "rules/Explanation.h"
#include "rules/LineRules.h"
#include "rules/RecordLayout.h"
#include "support/RecordingSink.h"

namespace lorvik {
namespace {

using test::RecordingSink;
using test::Reported;

// A header record sound on the day of the check: created 10 January 2025,
// period January 2025, codes 65 and 00.
constexpr std::string_view kHeader = "UZ:A000000111111111101672501102501640086500";
// In January the allowed periods run from 2412 to 2502, so the header's 2501 lies inside with one
// month to spare on either side, and the window crosses the year's end.
constexpr LocalDate kCheckDay{2025, 1, 15};
// One credit item of 100 hundredths, no debit items.
constexpr std::string_view kTrailer = "KZ:00000010000000000001000000000000000000000000";
// The order is credit sum, debit sum, credit count, debit count. The trailer puts each count
// before its sum: credit count in columns 4 to 10, its sum in 11 to 25, debit count in 26 to 32,
// its sum in 33 to 47.
const RecapTotals kOneCreditOf100{100, 0, 1, 0};

// The line's bytes with text written from the 1-based column on.
std::string Put(std::string_view line, int column, std::string_view text) {
    // As many bytes are overwritten as the text has, so the length stays the same while the text
    // fits; a text running past the end makes the line longer. The column must be at least 1 and
    // at most one past the end, since std::string::replace throws beyond that.
    std::string result(line);
    result.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return result;
}

// Which rule function judges the line; the record loop's own faults have
// none.
enum class Judge { Header, CompanyName, TextLine, SymbolLine, Trailer, RecordLoop };

int ReadLimitOf(Judge judge) {
    switch (judge) {
        case Judge::Header: return header::kLength;
        case Judge::CompanyName: return companyName::kReadLimit;
        case Judge::TextLine: return kTextLineLimit;
        // Symbol lines, trailers and lines judged by the record loop are read with the record's
        // larger limit. That is why a trailer with two blanks too many arrives whole, CR included,
        // while an overlong header is cut.
        default: return record::kRecordLength;
    }
}

// The line the reader takes from data with the limit: up to its CR, cut at
// the limit.
std::string ReadLine(std::string_view data, int limit) {
    // The CR stays in the line and an LF after it does not: "NP:\r\n" gives the four bytes
    // "NP:\r". An LF without a CR before it is an ordinary byte of the line. The cut comes last,
    // so an overlong line loses its CR.
    const std::size_t cr = data.find('\r');
    const std::size_t length = cr == std::string_view::npos ? data.size() : cr + 1;
    return std::string(data.substr(0, std::min(length, static_cast<std::size_t>(limit))));
}

// What one case judges, with everything its context points at.
struct Scene {
    Judge judge = Judge::Header;
    std::string data;  // the line and all that follows it in the data
    RecapTotals totals = kOneCreditOf100;
    // Lines of the data whose records were left out of the totals. When this is not empty, the
    // totals are no ground for correcting the trailer.
    std::vector<std::int64_t> uncounted;
    // Columns here count from 0, while the causes an explanation names count from 1: {T3, 5, 20}
    // comes back as {T3, 5, 21}.
    std::vector<EarlierFault> earlier;
    std::string symbolName = std::string(kSymbolNames[0]);
    std::string symbolTag = std::string(kSymbolTags[0]);
    std::int64_t lineNumber = 1;
    LineKind previousLine = LineKind::None;
    LocalDate checkDay = kCheckDay;
};

// The sink and the header values are new on each call, so judging a changed line again carries
// nothing over from the first judgement. Only the trailer rule reads the totals.
std::vector<Reported> JudgeLine(const Scene& scene, std::string_view line) {
    RecordingSink sink;
    HeaderValues values;
    FileTotals totals;
    totals.totAll = scene.totals;
    const FixedDateClock clock(scene.checkDay);
    switch (scene.judge) {
        // The values the rule stores are dropped with this call; the cases look at the reported
        // faults alone.
        case Judge::Header: rules::CheckHeader(line, clock, values, sink); break;
        case Judge::CompanyName: rules::CheckCompanyName(line, values, sink); break;
        case Judge::TextLine: rules::CheckTextLine(line, sink); break;
        case Judge::SymbolLine: rules::CheckSymbolLine(line, scene.symbolName, scene.symbolTag, sink); break;
        case Judge::Trailer: rules::CheckTrailer(line, totals, sink); break;
        case Judge::RecordLoop:
            // After the trailer nothing may be read.
            if (!line.empty()) sink.faults.push_back({Rule::R3, 0, static_cast<int>(line.size())});
            break;
    }
    return sink.faults;
}

bool Reports(const std::vector<Reported>& faults, Rule rule) {
    return std::any_of(faults.begin(), faults.end(), [rule](const Reported& f) { return f.rule == rule; });
}

// An offset other than zero tells positions in the joined data from positions in the line: column
// 44 must come out as offset 1043, not 43.
constexpr std::int64_t kLineOffset = 1000;  // where the line begins in the joined data

// The context the engine gives: the line's true length and end as the
// reader saw them in the data.
struct Explained {
    // The line as the reader delivers it, cut at the limit. The fault holds the 0-based column the
    // rule reported, and the explanation's places count from 1.
    std::string line;
    Reported fault{};
    Explanation explanation;
};

// Bytes that carry no data when they follow the trailer; a single other byte among them rules out
// deleting the rest of the data.
bool IsFiller(char c) { return c == '\x1a' || c == '\r' || c == '\n' || c == ' '; }

// Reads the line as the reader would, gathers from the uncut data what the cut hides, judges the
// line to get the fault's place and passes all of it to ExplainFault. The rule must be one that
// the scene's line really breaks; otherwise the test fails and an empty explanation comes back.
Explained Explain(const Scene& scene, Rule rule) {
    Explained result;
    const int limit = ReadLimitOf(scene.judge);
    result.line = ReadLine(scene.data, limit);

    const std::size_t cr = scene.data.find('\r');
    // Taken from the whole data and not from the line just read. A header with three blanks too
    // many has a true length of 46, although the reader delivers 44 bytes. The line end is not
    // counted.
    const std::size_t trueLength = cr == std::string::npos ? scene.data.size() : cr;
    std::size_t next = trueLength;
    // Without a CR the line has no end, even if an LF is present: a trailer followed by LF alone
    // counts 48 characters and LineEnd::None.
    LineEnd end = LineEnd::None;
    if (cr != std::string::npos) {
        end = cr + 1 < scene.data.size() && scene.data[cr + 1] == '\n' ? LineEnd::CrLf : LineEnd::Cr;
        next = cr + (end == LineEnd::CrLf ? 2 : 1);
    }
    // The limit leaves one byte for the CR, so the widest valid line is one shorter. For a name
    // that is 23: "NP:FIRMA" with 20 blanks has 28 characters, and the last 5 are surplus.
    const std::size_t fixedWidth = static_cast<std::size_t>(limit - 1);
    const std::string_view surplus =
        trueLength > fixedWidth ? std::string_view(scene.data).substr(fixedWidth, trueLength - fixedWidth) : "";

    // Stays at its defaults, because JudgeLine keeps its own values. What an explanation says
    // about the header, such as its pooling account, must therefore come from the bytes of the
    // line.
    HeaderValues header;
    FileTotals totals;
    totals.totAll = scene.totals;
    // The header record the check read: the line itself when it is judged as one.
    const std::string headerLine = scene.judge == Judge::Header ? result.line : std::string(kHeader) + "\r";
    // The context holds pointers to the locals above, so it must not be used after this call
    // returns.
    ExplainContext context;
    context.header = &header;
    context.totals = &totals;
    context.headerLine = headerLine;
    context.checkDay = scene.checkDay;
    context.lineNumber = scene.lineNumber;
    context.lineOffset = kLineOffset;
    context.trueLength = static_cast<int>(trueLength);
    context.lineEnd = end;
    // True for an empty surplus too, since all_of holds for an empty range. The flag means
    // something only together with the true length.
    context.surplusBlanksOnly = std::all_of(surplus.begin(), surplus.end(), [](char c) { return c == ' '; });
    context.lineEndsData = next == scene.data.size();
    // In an R3 scene the data is exactly what follows the trailer, so its full size is the number
    // of surplus bytes. In other scenes the value is set but describes no surplus.
    context.bytesAfterTrailer = static_cast<std::int64_t>(scene.data.size());
    context.afterTrailerOnlyFiller = std::all_of(scene.data.begin(), scene.data.end(), IsFiller);
    context.previousLine = scene.previousLine;
    context.symbolName = scene.symbolName;
    context.symbolTag = scene.symbolTag;
    context.uncountedRecordLines = scene.uncounted;
    context.earlierFaults = scene.earlier;

    if (scene.judge == Judge::RecordLoop) {
        // The record loop marks the whole line from its first column.
        result.fault = {rule, 0, static_cast<int>(result.line.size())};
    } else {
        const std::vector<Reported> faults = JudgeLine(scene, result.line);
        // A line can break several rules at once, so the fault is looked up by rule and the first
        // match is taken.
        const auto found = std::find_if(faults.begin(), faults.end(), [rule](const Reported& f) { return f.rule == rule; });
        if (found == faults.end()) {
            // ADD_FAILURE records the failure without leaving the function, hence the explicit
            // return before the missing fault would be dereferenced.
            ADD_FAILURE() << InfoOf(rule).code << " not reported for the line";
            return result;
        }
        result.fault = *found;
    }
    result.explanation =
        rules::ExplainFault(rule, result.line, result.fault.column, result.fault.count, context);
    return result;
}

// The data with the fix's edits applied; the edits' offsets count in the
// joined data, where the line begins at kLineOffset.
std::string Applied(const Scene& scene, const Fix& fix) {
    std::string data = scene.data;
    std::vector<ByteEdit> edits = fix.edits;
    // Edits go in from the highest offset down, so one that changes the length cannot shift the
    // place of an edit still to come.
    std::sort(edits.begin(), edits.end(), [](const ByteEdit& a, const ByteEdit& b) { return a.offset > b.offset; });
    for (const ByteEdit& edit : edits) {
        const auto at = static_cast<std::size_t>(edit.offset - kLineOffset);
        // One call covers all three kinds of edit: length 0 inserts, an empty text deletes, and
        // anything else replaces. For a trailer without line end, offset 1047 and length 0 put CR
        // LF at index 47.
        data.replace(at, static_cast<std::size_t>(edit.place.length), edit.insert);
    }
    return data;
}

// A row without an expected value asserts that the explanation names none, which is more than
// leaving it unchecked. Rows of different rules may share a name, because the trace puts the
// rule's code in front.
struct Case {
    const char* name;
    Scene scene;
    Rule rule;
    ExplainKind kind;
    LinePlace at;  // line, 1-based column, length
    std::optional<std::string> expected;
    // The members that matter for this rule beyond the common ones.
    std::function<void(const Explanation&)> members = [](const Explanation&) {};
};

// The position of the line in the data is passed in because places, causes and edits all name it.
// The builders below give each kind of line a fixed position, which the rows repeat in their
// places.
Scene SceneOf(Judge judge, std::string data, std::int64_t lineNumber) {
    Scene scene;
    scene.judge = judge;
    scene.data = std::move(data);
    scene.lineNumber = lineNumber;
    return scene;
}
// Only the header builder adds the line end itself. The others take the data with its end, so a
// case can leave it out, use LF alone or put more data behind it.
Scene HeaderScene(std::string data) { return SceneOf(Judge::Header, std::move(data) + "\r\n", 1); }
Scene CompanyScene(std::string data) { return SceneOf(Judge::CompanyName, std::move(data), 2); }
Scene TextScene(std::string data) { return SceneOf(Judge::TextLine, std::move(data), 4); }
Scene SymbolScene(std::string data) { return SceneOf(Judge::SymbolLine, std::move(data), 5); }
Scene TrailerScene(std::string data, RecapTotals totals = kOneCreditOf100) {
    Scene scene = SceneOf(Judge::Trailer, std::move(data), 6);
    scene.totals = totals;
    return scene;
}
std::string TrailerWith(int column, std::string_view text) { return Put(kTrailer, column, text) + "\r\n"; }
// A trailer stating two credit items of 100 hundredths each.
std::string TrailerFor2Credits() { return TrailerWith(4, "0000002000000000000200"); }

void NoFix(const Explanation& e) { EXPECT_FALSE(e.fix.has_value()); }

void LayoutBasis(const Explanation& e) {
    // A fatal assertion, because the next lines index the first entry. It leaves only this
    // function, so checks combined with it still run.
    ASSERT_EQ(e.basis.size(), 1u);
    EXPECT_EQ(e.basis[0].kind, BasisKind::FormatTable);
    EXPECT_EQ(e.basis[0].table, "record_layout");
}

// The text is captured by value, since the returned check runs long after the argument is gone.
std::function<void(const Explanation&)> Form(std::string form) {
    return [form](const Explanation& e) {
        EXPECT_EQ(e.allowed.form, form);
        LayoutBasis(e);
        NoFix(e);
    };
}

// The length expected here is the true one, without the line end and not limited by the reader: 46
// for a header of which 44 bytes were read.
std::function<void(const Explanation&)> Length(int length, LineEnd end, int minLength, int maxLength) {
    return [=](const Explanation& e) {
        EXPECT_EQ(e.found.length, length);
        EXPECT_EQ(e.found.lineEnd, end);
        EXPECT_EQ(e.allowed.minLength, minLength);
        EXPECT_EQ(e.allowed.maxLength, maxLength);
    };
}

// Runs both checks in turn. A fatal failure in the first ends only that one, so the second must
// not rely on what the first asserted.
std::function<void(const Explanation&)> Both(std::function<void(const Explanation&)> first,
                                             std::function<void(const Explanation&)> second) {
    return [=](const Explanation& e) {
        first(e);
        second(e);
    };
}

std::function<void(const Explanation&)> FixWith(FixTier tier, FixReason reason, LinePlace place,
                                                 std::int64_t offset, std::string insert) {
    return [=](const Explanation& e) {
        // The value of the fix is read right after this, so a missing fix has to end the check
        // here.
        ASSERT_TRUE(e.fix.has_value());
        EXPECT_EQ(e.fix->tier, tier);
        EXPECT_EQ(e.fix->reason, reason);
        ASSERT_EQ(e.fix->edits.size(), 1u);
        EXPECT_EQ(e.fix->edits[0].place, place);
        EXPECT_EQ(e.fix->edits[0].offset, offset);
        EXPECT_EQ(e.fix->edits[0].insert, insert);
    };
}

std::function<void(const Explanation&)> SafeFix(FixReason reason, LinePlace place, std::int64_t offset,
                                                 std::string insert) {
    return FixWith(FixTier::Safe, reason, place, offset, std::move(insert));
}

// A tag mistyped on a line of its kind's exact form.
std::function<void(const Explanation&)> TagFix(std::int64_t line, std::string tag) {
    // The edit replaces the three bytes of the tag and is only of the Confirm tier. Rows where the
    // rest of the line does not have the exact form of its kind, or where the tag belongs to
    // another kind of line, expect the tag but no edit.
    return Both(LayoutBasis, FixWith(FixTier::Confirm, FixReason::MistypedTag, {line, 1, 3}, kLineOffset, tag));
}

// For account 1111111121 the weighted digits add up to 57, and 57 = 5 * 11 + 2 leaves the
// remainder 2. No value is expected, since the remainder does not tell which digit is wrong. The
// weights passed must be at least as many as the digits, because the loop indexes both.
std::function<void(const Explanation&)> ModuloCheck(std::string digits, std::vector<int> weights, int sum,
                                                    int remainder) {
    return [=](const Explanation& e) {
        ASSERT_TRUE(e.allowed.check.has_value());
        EXPECT_EQ(e.allowed.check->digits, digits);
        EXPECT_EQ(e.allowed.check->weights, weights);
        EXPECT_EQ(e.allowed.check->weightedSum, sum);
        EXPECT_EQ(e.allowed.check->modulus, 11);
        EXPECT_EQ(e.allowed.check->remainder, remainder);
        EXPECT_EQ(e.allowed.check->requiredRemainder, 0);
        // The sum is the digits weighed, not a figure taken on trust.
        int weighed = 0;
        for (std::size_t i = 0; i < digits.size(); ++i) weighed += (digits[i] - '0') * weights[i];
        EXPECT_EQ(weighed, sum);
        EXPECT_EQ(e.hint, ExplainHint::CheckDigitUnknown);
        EXPECT_FALSE(e.expected.has_value());
        NoFix(e);
    };
}

// The special pooling account fixes the code.
std::function<void(const Explanation&)> FromPoolingAccount() {
    return [](const Explanation& e) {
        ASSERT_EQ(e.basis.size(), 1u);
        EXPECT_EQ(e.basis[0].kind, BasisKind::PoolingAccount);
        EXPECT_EQ(e.basis[0].field, "pooling_account");
        // The place is the account in columns 11 to 20, not the code the fault is about: the
        // reader is led to the value that fixes the code.
        EXPECT_EQ(e.basis[0].place, (LinePlace{1, 11, 10}));
        EXPECT_EQ(e.basis[0].text, "0204067311");
        NoFix(e);
    };
}

// The records' totals as the trailer's control values must state them,
// written only when every record was counted.
std::function<void(const Explanation&)> FromRecords(std::string field, std::int64_t count, std::string sum,
                                                    std::string digits) {
    return [=](const Explanation& e) {
        ASSERT_EQ(e.basis.size(), 1u);
        EXPECT_EQ(e.basis[0].kind, BasisKind::Records);
        EXPECT_EQ(e.basis[0].field, field);  // what was counted: payments or collections
        // Always the number of items, also when the field is a sum, so KM1 and KM2 both give 1
        // with the sum 100. The sum is written without leading zeros, while the digits to insert
        // fill the field.
        EXPECT_EQ(e.basis[0].count, count);
        EXPECT_EQ(e.basis[0].sum, sum);
        EXPECT_TRUE(e.basis[0].uncountedLines.empty());
        EXPECT_TRUE(e.causedBy.empty());
        ASSERT_TRUE(e.fix.has_value());
        EXPECT_EQ(e.fix->tier, FixTier::Confirm);
        EXPECT_EQ(e.fix->reason, FixReason::TrailerFromRecords);
        ASSERT_EQ(e.fix->edits.size(), 1u);
        // Takes column and length from the explanation's own place, which the table test compares
        // with the row before it runs this check. For the credit count in column 4 the offset is
        // 1003.
        EXPECT_EQ(e.fix->edits[0].place, (LinePlace{6, e.at.column, e.at.length}));
        EXPECT_EQ(e.fix->edits[0].offset, kLineOffset + e.at.column - 1);
        EXPECT_EQ(e.fix->edits[0].insert, digits);
    };
}

// Vectors are compared in order, so the codes stand in ascending order with two digits each. They
// are the 13 payment codes that the turnover-code sets admit, zero included.
std::vector<std::string> PaymentCodes() {
    return {"00", "31", "32", "33", "34", "35", "36", "37", "38", "39", "65", "67", "68"};
}
std::vector<std::string> CollectionCodes() {
    return {"00", "27", "41", "42", "43", "44", "45", "46", "47", "48", "49", "51", "53", "55", "57", "58"};
}

// Built once on first use and shared by the tests as a constant, so a test that needs a changed
// scene has to build or copy its own.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = [] {
        std::vector<Case> c;
        // The header record.
        c.push_back({"header of 42 characters", HeaderScene(std::string(kHeader.substr(0, 42))), Rule::U1,
                     ExplainKind::Length, {1, 1, 43}, std::nullopt,
                     Both(Length(42, LineEnd::CrLf, 43, 43), NoFix)});
        // The reader's cut hides two of the three blanks and the line end. The mark therefore ends
        // at column 44, and the edit, working on the data, still removes columns 44 to 46.
        c.push_back({"header with blanks past its end", HeaderScene(std::string(kHeader) + "   "), Rule::U1,
                     ExplainKind::Length, {1, 1, 44}, std::nullopt,
                     Both(Length(46, LineEnd::CrLf, 43, 43),
                          SafeFix(FixReason::TrailingBlanks, {1, 44, 3}, kLineOffset + 43, ""))});
        // Two blanks and a letter: dropping them would lose a character that may belong to the
        // record, so no edit is offered.
        c.push_back({"header with a letter past its end", HeaderScene(std::string(kHeader) + "  X"), Rule::U1,
                     ExplainKind::Length, {1, 1, 44}, std::nullopt, Both(Length(46, LineEnd::CrLf, 43, 43), NoFix)});
        c.push_back({"other tag", HeaderScene(Put(kHeader, 1, "UX:")), Rule::U2, ExplainKind::Value, {1, 1, 3}, "UZ:",
                     TagFix(1, "UZ:")});
        c.push_back({"other tag and a letter in the account", HeaderScene(Put(Put(kHeader, 1, "UX:"), 12, "X")),
                     Rule::U2, ExplainKind::Value, {1, 1, 3}, "UZ:", Both(LayoutBasis, NoFix)});
        // The date is all digits and still no calendar day, which is enough to keep the line from
        // counting as an exact header with a mistyped tag.
        c.push_back({"other tag and 30 February", HeaderScene(Put(Put(kHeader, 1, "UX:"), 25, "250230")), Rule::U2,
                     ExplainKind::Value, {1, 1, 3}, "UZ:", NoFix});
        // Only the case of the letter is wrong, so one replacement suggests itself. The next row,
        // with X, has no such candidate and expects none.
        c.push_back({"lower-case CRC flag", HeaderScene(Put(kHeader, 4, "n")), Rule::U3, ExplainKind::OneOf,
                     {1, 4, 1}, std::nullopt, [](const Explanation& e) {
                         EXPECT_EQ(e.allowed.values, (std::vector<std::string>{"A", "N"}));
                         ASSERT_TRUE(e.fix.has_value());
                         EXPECT_EQ(e.fix->tier, FixTier::Confirm);
                         EXPECT_EQ(e.fix->reason, FixReason::CrcFlagCase);
                         ASSERT_EQ(e.fix->edits.size(), 1u);
                         EXPECT_EQ(e.fix->edits[0].place, (LinePlace{1, 4, 1}));
                         EXPECT_EQ(e.fix->edits[0].offset, kLineOffset + 3);
                         EXPECT_EQ(e.fix->edits[0].insert, "N");
                     }});
        c.push_back({"CRC flag of another letter", HeaderScene(Put(kHeader, 4, "X")), Rule::U3, ExplainKind::OneOf,
                     {1, 4, 1}, std::nullopt, NoFix});
        c.push_back({"prefix with a letter", HeaderScene(Put(kHeader, 5, "00000X")), Rule::U4, ExplainKind::Form,
                     {1, 5, 6}, std::nullopt, Form("digits")});
        c.push_back({"prefix failing modulo 11", HeaderScene(Put(kHeader, 5, "000001")), Rule::U5, ExplainKind::Check,
                     {1, 5, 6}, std::nullopt, ModuloCheck("000001", {10, 5, 8, 4, 2, 1}, 1, 1)});
        c.push_back({"account with a letter", HeaderScene(Put(kHeader, 11, "11111X1111")), Rule::U6, ExplainKind::Form,
                     {1, 11, 10}, std::nullopt, Form("digits")});
        c.push_back({"account failing modulo 11", HeaderScene(Put(kHeader, 11, "1111111121")), Rule::U7,
                     ExplainKind::Check, {1, 11, 10}, std::nullopt,
                     ModuloCheck("1111111121", {6, 3, 7, 9, 10, 5, 8, 4, 2, 1}, 57, 2)});
        // The mark is narrowed to the account's last digit, column 20, since this rule concerns
        // that digit alone.
        c.push_back({"account not ending in 1", HeaderScene(Put(kHeader, 11, "1111111112")), Rule::U8,
                     ExplainKind::Value, {1, 20, 1}, "1", Both(LayoutBasis, NoFix)});
        c.push_back({"sequence number with a letter", HeaderScene(Put(kHeader, 21, "01A7")), Rule::U9,
                     ExplainKind::Form, {1, 21, 4}, std::nullopt, Form("digits")});
        c.push_back({"30 February", HeaderScene(Put(kHeader, 25, "250230")), Rule::U10, ExplainKind::Form, {1, 25, 6},
                     std::nullopt, Form("yymmdd")});
        c.push_back({"period with a letter", HeaderScene(Put(kHeader, 31, "25A1")), Rule::U11, ExplainKind::Form,
                     {1, 31, 4}, std::nullopt, Form("yymm")});
        // In January the allowed months reach back across the year's end.
        c.push_back({"period three months ahead", HeaderScene(Put(kHeader, 31, "2504")), Rule::U12,
                     ExplainKind::Range, {1, 31, 4}, std::nullopt, [](const Explanation& e) {
                         EXPECT_EQ(e.allowed.low, "2412");
                         EXPECT_EQ(e.allowed.high, "2502");
                         EXPECT_EQ(e.hint, ExplainHint::PeriodByCheckDay);
                         ASSERT_EQ(e.basis.size(), 1u);
                         EXPECT_EQ(e.basis[0].kind, BasisKind::CheckDay);
                         EXPECT_EQ(e.basis[0].day, "2025-01-15");
                         NoFix(e);
                     }});
        c.push_back({"company number with a letter", HeaderScene(Put(kHeader, 35, "6400X")), Rule::U13,
                     ExplainKind::Form, {1, 35, 5}, std::nullopt, Form("digits")});
        c.push_back({"payment code with a letter", HeaderScene(Put(kHeader, 40, "1A")), Rule::U14, ExplainKind::Form,
                     {1, 40, 2}, std::nullopt, Form("digits")});
        c.push_back({"special account's payment code", HeaderScene(Put(kHeader, 11, "0204067311")), Rule::U15,
                     ExplainKind::Value, {1, 40, 2}, "63", FromPoolingAccount()});
        // 66 lies between the admitted 65 and 67, so a set treated as a range would let it pass.
        c.push_back({"payment code of no payment", HeaderScene(Put(kHeader, 40, "66")), Rule::U16, ExplainKind::OneOf,
                     {1, 40, 2}, std::nullopt, [](const Explanation& e) {
                         EXPECT_EQ(e.allowed.values, PaymentCodes());
                         EXPECT_EQ(e.found.number, "66");
                         ASSERT_EQ(e.basis.size(), 1u);
                         EXPECT_EQ(e.basis[0].table, "payment_turnover_codes");
                         NoFix(e);
                     }});
        c.push_back({"collection code with a letter", HeaderScene(Put(kHeader, 42, "X1")), Rule::U17,
                     ExplainKind::Form, {1, 42, 2}, std::nullopt, Form("digits")});
        // Both codes are written: 31 is a valid payment code and, unlike 65, does not tie the
        // collection code to 00, which leaves 40 as the thing at fault.
        c.push_back({"collection code of no collection", HeaderScene(Put(kHeader, 40, "3140")), Rule::U18,
                     ExplainKind::OneOf, {1, 42, 2}, std::nullopt, [](const Explanation& e) {
                         EXPECT_EQ(e.allowed.values, CollectionCodes());
                         ASSERT_EQ(e.basis.size(), 1u);
                         EXPECT_EQ(e.basis[0].table, "collection_turnover_codes");
                         NoFix(e);
                     }});
        // The payment code is already the 63 this account demands, so only the collection code is
        // wrong: 41 is a collection code elsewhere, but this account admits 00.
        c.push_back({"special account's collection code",
                     HeaderScene(Put(Put(kHeader, 11, "0204067311"), 40, "6341")), Rule::U19, ExplainKind::Value,
                     {1, 42, 2}, "00", FromPoolingAccount()});
        // 65 and 41 are each valid alone, and only the pair is refused. The mark therefore spans
        // both codes, columns 40 to 43.
        c.push_back({"code 65 with a collection code", HeaderScene(Put(kHeader, 40, "6541")), Rule::U20,
                     ExplainKind::Relation, {1, 40, 4}, std::nullopt, [](const Explanation& e) {
                         EXPECT_EQ(e.allowed.relationKey,
                                   (std::vector<std::pair<std::string, std::string>>{{"payment_turnover_code", "65"}}));
                         EXPECT_EQ(e.allowed.values, (std::vector<std::string>{"00"}));
                         EXPECT_EQ(e.found.bytes, "6541");
                         NoFix(e);
                     }});

        // The company-name line.
        c.push_back({"name missing", CompanyScene("NP:\r\n"), Rule::P1, ExplainKind::Length, {2, 1, 4}, std::nullopt,
                     Both(Length(3, LineEnd::CrLf, 4, 23), NoFix)});
        // 24 characters fill the read limit, so the line arrives without its CR and the last byte
        // read, column 24, is marked.
        c.push_back({"name of 21 characters", CompanyScene("NP:" + std::string(21, 'A') + "\r\n"), Rule::P2,
                     ExplainKind::Length, {2, 24, 1}, std::nullopt, Both(Length(24, LineEnd::CrLf, 4, 23), NoFix)});
        c.push_back({"name with blanks past the longest", CompanyScene("NP:FIRMA" + std::string(20, ' ') + "\r\n"),
                     Rule::P2, ExplainKind::Length, {2, 24, 1}, std::nullopt,
                     Both(Length(28, LineEnd::CrLf, 4, 23),
                          SafeFix(FixReason::TrailingBlanks, {2, 24, 5}, kLineOffset + 23, ""))});
        c.push_back({"other tag", CompanyScene("XX:FIRMA\r\n"), Rule::P3, ExplainKind::Value, {2, 1, 3}, "NP:",
                     TagFix(2, "NP:")});
        // TE: is the tag of another kind of line, so this is more likely a misplaced line than a
        // mistyped tag, and no edit is offered.
        c.push_back({"text line in its place", CompanyScene("TE:MZDA\r\n"), Rule::P3, ExplainKind::Value, {2, 1, 3},
                     "NP:", NoFix});
        c.push_back({"tab in the name", CompanyScene("NP:FI\tRMA\r\n"), Rule::P4, ExplainKind::Form, {2, 6, 1},
                     std::nullopt, Form("text")});
        c.push_back({"name of blanks", CompanyScene("NP:   \r\n"), Rule::P5, ExplainKind::Form, {2, 4, 3},
                     std::nullopt, Form("text")});

        // The text line.
        c.push_back({"text missing", TextScene("TE:\r\n"), Rule::T1, ExplainKind::Length, {4, 1, 4}, std::nullopt,
                     Both(Length(3, LineEnd::CrLf, 4, 20), NoFix)});
        c.push_back({"other tag", TextScene("TX:MZDA\r\n"), Rule::T2, ExplainKind::Value, {4, 1, 3}, "TE:",
                     TagFix(4, "TE:")});
        // A record without its text line: the symbol line after it stands
        // where the text is due, and is no text line to retag.
        c.push_back({"symbol line in its place", TextScene("VK:123\r\n"), Rule::T2, ExplainKind::Value, {4, 1, 3},
                     "TE:", NoFix});
        c.push_back({"other tag and a tab", TextScene("TX:MZ\tDA\r\n"), Rule::T2, ExplainKind::Value, {4, 1, 3},
                     "TE:", NoFix});
        // The 21 characters include the tag: 3 and 18.
        c.push_back({"text of 21 characters", TextScene("TE:" + std::string(18, 'M') + "\r\n"), Rule::T3,
                     ExplainKind::Length, {4, 21, 1}, std::nullopt, Both(Length(21, LineEnd::CrLf, 4, 20), NoFix)});
        // The literal is split after the escape because D and A are hex digits and would otherwise
        // be read into it.
        c.push_back({"end-of-file byte in the text", TextScene("TE:MZ\x1a" "DA\r\n"), Rule::T4, ExplainKind::Form,
                     {4, 6, 1}, std::nullopt, Form("text")});

        // The symbol lines.
        c.push_back({"symbol missing", SymbolScene("VK:\r\n"), Rule::S1, ExplainKind::Length, {5, 1, 4},
                     std::nullopt, Both(Length(3, LineEnd::CrLf, 4, 13), NoFix)});
        // Says nothing about a fix either way. If one is offered, the test that applies fixes
        // still checks that it removes the fault.
        c.push_back({"other symbol's tag", SymbolScene("VS:123\r\n"), Rule::S2, ExplainKind::Value, {5, 1, 3}, "VK:",
                     LayoutBasis});
        c.push_back({"symbol of 11 digits", SymbolScene("VK:01234567890\r\n"), Rule::S3, ExplainKind::Length,
                     {5, 14, 1}, std::nullopt, Both(Length(14, LineEnd::CrLf, 4, 13), NoFix)});
        c.push_back({"symbol with a letter", SymbolScene("VK:12A4\r\n"), Rule::S4, ExplainKind::Form, {5, 4, 4},
                     std::nullopt, Form("digits")});

        // The trailer record.
        c.push_back({"trailer without line end at the end of the data", TrailerScene(std::string(kTrailer)),
                     Rule::K1, ExplainKind::Length, {6, 1, 47}, std::nullopt,
                     Both(Length(47, LineEnd::None, 47, 47),
                          SafeFix(FixReason::TrailerLineEnd, {6, 48, 0}, kLineOffset + 47, "\r\n"))});
        c.push_back({"trailer of 46 characters", TrailerScene(std::string(kTrailer.substr(0, 46)) + "\r\n"),
                     Rule::K1, ExplainKind::Length, {6, 1, 47}, std::nullopt,
                     Both(Length(46, LineEnd::CrLf, 47, 47), NoFix)});
        // The LF was read as character 48. Putting a CR in front of it turns it into a CR LF line
        // end, so no byte has to be removed.
        c.push_back({"trailer ended by LF alone at the end of the data", TrailerScene(std::string(kTrailer) + "\n"),
                     Rule::K2, ExplainKind::Length, {6, 1, 48}, std::nullopt,
                     Both(Length(48, LineEnd::None, 47, 47),
                          SafeFix(FixReason::TrailerLineEnd, {6, 48, 0}, kLineOffset + 47, "\r"))});
        c.push_back({"trailer and a letter at the end of the data", TrailerScene(std::string(kTrailer) + "0"),
                     Rule::K2, ExplainKind::Length, {6, 1, 48}, std::nullopt,
                     Both(Length(48, LineEnd::None, 47, 47), NoFix)});
        // All 50 bytes are marked, the 47 of the trailer, two blanks and the CR, while the edit
        // removes the two blanks alone.
        c.push_back({"trailer with blanks past its end", TrailerScene(std::string(kTrailer) + "  \r\n"), Rule::K2,
                     ExplainKind::Length, {6, 1, 50}, std::nullopt,
                     Both(Length(49, LineEnd::CrLf, 47, 47),
                          SafeFix(FixReason::TrailingBlanks, {6, 48, 2}, kLineOffset + 47, ""))});
        {
            // A trailer right after a record was read as its text line (T2,
            // T3 on line 5), and the data ended where the trailer was due.
            Scene scene = TrailerScene("");
            scene.lineNumber = 5;
            scene.previousLine = LineKind::Text;
            scene.earlier = {{Rule::B6, 3, 20}, {Rule::T2, 5, 0}, {Rule::T3, 5, 20}};
            c.push_back({"no trailer after a trailer read as text", scene, Rule::K2, ExplainKind::Length, {5, 1, 0},
                         std::nullopt, [](const Explanation& e) {
                             EXPECT_EQ(e.found.length, 0);
                             EXPECT_EQ(e.causedBy,
                                       (std::vector<FaultCause>{{Rule::T2, 5, 1}, {Rule::T3, 5, 21}}));
                             NoFix(e);
                         }});
        }
        c.push_back({"other tag", TrailerScene(TrailerWith(1, "KX:")), Rule::K3, ExplainKind::Value, {6, 1, 3}, "KZ:",
                     TagFix(6, "KZ:")});
        c.push_back({"other tag and a letter in a count", TrailerScene(Put(TrailerWith(1, "KX:"), 30, "X")), Rule::K3,
                     ExplainKind::Value, {6, 1, 3}, "KZ:", NoFix});
        // One bad character marks the whole field it stands in, columns 4 to 10 here, and not just
        // its own column.
        c.push_back({"credit count with a letter", TrailerScene(TrailerWith(6, "X")), Rule::KN1, ExplainKind::Form,
                     {6, 4, 7}, std::nullopt, Form("digits")});
        c.push_back({"credit sum with a letter", TrailerScene(TrailerWith(15, "O")), Rule::KN2, ExplainKind::Form,
                     {6, 11, 15}, std::nullopt, Form("digits")});
        c.push_back({"debit count with a blank", TrailerScene(TrailerWith(32, " ")), Rule::KN3, ExplainKind::Form,
                     {6, 26, 7}, std::nullopt, Form("digits")});
        c.push_back({"debit sum with a sign", TrailerScene(TrailerWith(47, "-")), Rule::KN4, ExplainKind::Form,
                     {6, 33, 15}, std::nullopt, Form("digits")});
        c.push_back({"credit count differs", TrailerScene(TrailerWith(4, "0000002")), Rule::KM1, ExplainKind::Value,
                     {6, 4, 7}, "0000001", FromRecords("credit_count", 1, "100", "0000001")});
        c.push_back({"credit sum differs", TrailerScene(TrailerWith(11, "000000000000200")), Rule::KM2,
                     ExplainKind::Value, {6, 11, 15}, "000000000000100", FromRecords("credit_sum", 1, "100", "000000000000100")});
        c.push_back({"debit count differs", TrailerScene(TrailerWith(26, "0000001")), Rule::KM3, ExplainKind::Value,
                     {6, 26, 7}, "0000000", FromRecords("debit_count", 0, "0", "0000000")});
        // The trailer's debit count of 0 also differs from the 3 records, so writing the right sum
        // does not clear the line of faults. Only the fault of this row has to go.
        c.push_back({"debit sum of many thousands differs",
                     TrailerScene(TrailerWith(33, "000000000000001"), {100, 123456789012, 1, 3}), Rule::KM4,
                     ExplainKind::Value, {6, 33, 15}, "000123456789012", FromRecords("debit_sum", 3, "123456789012", "000123456789012")});
        // A sum of 16 digits cannot be written in the trailer's 15.
        c.push_back({"credit sum beyond the field", TrailerScene(TrailerWith(11, "999999999999999"),
                                                                 {1000000000000000, 0, 1, 0}),
                     Rule::KM2, ExplainKind::Value, {6, 11, 15}, std::nullopt, [](const Explanation& e) {
                         ASSERT_EQ(e.basis.size(), 1u);
                         EXPECT_EQ(e.basis[0].sum, "1000000000000000");
                         NoFix(e);
                     }});

        // The record sequence, as the record loop reports it.
        {
            // A record without its text line: the next record was read as the
            // text line (T2, T3 on line 4), and its own text line stands
            // where a record is due.
            Scene scene = SceneOf(Judge::RecordLoop, "TE:MZDA\r\n", 5);
            // The line has 7 characters and is marked with its CR, 8 bytes. The allowed length of
            // 63 is that of the record that should stand here, not of the text line found.
            scene.previousLine = LineKind::Text;
            scene.earlier = {{Rule::T2, 4, 0}, {Rule::T3, 4, 20}};
            c.push_back({"text line where a record is due", scene, Rule::R1, ExplainKind::Sequence, {5, 1, 8},
                         std::nullopt, [](const Explanation& e) {
                             EXPECT_EQ(e.hint, ExplainHint::RecordExpected);
                             EXPECT_EQ(e.allowed.values, (std::vector<std::string>{"BZ:"}));
                             EXPECT_EQ(e.allowed.minLength, 63);
                             EXPECT_EQ(e.found.length, 7);
                             EXPECT_EQ(e.causedBy,
                                       (std::vector<FaultCause>{{Rule::T2, 4, 1}, {Rule::T3, 4, 21}}));
                             NoFix(e);
                         }});
        }
        {
            // Symbol lines out of order: nothing earlier explains it.
            Scene scene = SceneOf(Judge::RecordLoop, "VK:123\r\n", 6);
            scene.previousLine = LineKind::Symbol;
            // This earlier fault lies two lines back, and its line was not taken for the one due
            // here, so it must not be named as the cause.
            scene.earlier = {{Rule::T2, 4, 0}};
            c.push_back({"symbol line out of order", scene, Rule::R1, ExplainKind::Sequence, {6, 1, 7}, std::nullopt,
                         [](const Explanation& e) {
                             EXPECT_EQ(e.hint, ExplainHint::RecordExpected);
                             EXPECT_TRUE(e.causedBy.empty());
                         }});
        }
        c.push_back({"no record at all",
                     SceneOf(Judge::RecordLoop, std::string(kTrailer) + "\r\n", 3),
                     Rule::R2, ExplainKind::Sequence, {3, 1, 48}, std::nullopt, [](const Explanation& e) {
                         EXPECT_EQ(e.hint, ExplainHint::RecordExpected);
                         EXPECT_EQ(e.allowed.values, (std::vector<std::string>{"BZ:"}));
                         NoFix(e);
                     }});
        // The line read is just the first CR, so the mark has length 1. The edit covers all 6
        // bytes after the trailer, since removing the first line alone would leave surplus behind.
        c.push_back({"line ends and end-of-file byte after the trailer",
                     SceneOf(Judge::RecordLoop, "\r\n \r\n\x1a", 7), Rule::R3,
                     ExplainKind::Sequence, {7, 1, 1}, std::nullopt,
                     SafeFix(FixReason::SurplusAfterTrailer, {7, 1, 6}, kLineOffset, "")});
        // The first line is the same bare CR as above, but a record follows it. The decision to
        // delete must look at all the remaining data, not at the marked line.
        c.push_back({"a record after the trailer",
                     SceneOf(Judge::RecordLoop, "\r\nBZ:11\r\n", 7), Rule::R3,
                     ExplainKind::Sequence, {7, 1, 1}, std::nullopt, NoFix});
        return c;
    }();
    return cases;
}

TEST(ExplainLines, EveryRuleExplainedFromItsOwnTables) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(std::string(InfoOf(c.rule).code) + ": " + c.name);
        const Explained explained = Explain(c.scene, c.rule);
        const Explanation& e = explained.explanation;
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.at, c.at);
        EXPECT_EQ(e.expected, c.expected);
        // A negative length means the explanation reports bytes instead of a length. Comparing
        // them with the line also shows that the place lies inside it, because substr throws for a
        // start past the end.
        if (e.found.length < 0) {
            // What was found is what stands at the place the explanation is about.
            EXPECT_EQ(e.found.bytes, explained.line.substr(static_cast<std::size_t>(e.at.column - 1),
                                                           static_cast<std::size_t>(e.at.length)));
        }
        c.members(e);
    }
}

TEST(ExplainLines, EveryRuleOfTheTableIsExplained) {
    // Each rule this file explains has a row, so a new rule cannot go
    // without one.
    std::vector<Rule> missing;
    // Turns the index into a rule, which relies on the enumeration counting from 0 in the order of
    // the table. Rules B1 to B26 are skipped as one unbroken range, so their order in the
    // enumeration matters as well.
    for (std::size_t r = 0; r < kRuleInfo.size(); ++r) {
        const auto rule = static_cast<Rule>(r);
        if (rule >= Rule::B1 && rule <= Rule::B26) continue;
        const auto& cases = Cases();
        if (std::none_of(cases.begin(), cases.end(), [rule](const Case& c) { return c.rule == rule; })) {
            missing.push_back(rule);
        }
    }
    for (Rule rule : missing) ADD_FAILURE() << InfoOf(rule).code << " has no row";
}

TEST(ExplainLines, WritingWhatIsExpectedOrFixedRemovesTheFault) {
    for (const Case& c : Cases()) {
        // Rows that give neither a value nor an edit have nothing to apply. The row's own expected
        // value is asked first, so the explanation is computed here only when that is absent.
        if (!c.expected && !Explain(c.scene, c.rule).explanation.fix) continue;
        SCOPED_TRACE(std::string(InfoOf(c.rule).code) + ": " + c.name);
        const Explained explained = Explain(c.scene, c.rule);
        const Explanation& e = explained.explanation;
        if (e.expected) {
            // The value is written into the line as the reader delivered it and cut back to its
            // old length, so the line judged again differs only at the marked place.
            const std::string written =
                Put(explained.line, e.at.column, *e.expected).substr(0, explained.line.size());
            ASSERT_EQ(e.expected->size(), static_cast<std::size_t>(e.at.length));
            // Only the fault in question must be gone. Writing one control value right can leave
            // another one wrong.
            EXPECT_FALSE(Reports(JudgeLine(c.scene, written), c.rule)) << "after writing " << *e.expected;
        }
        if (e.fix) {
            // The edit is applied to the data and the line is read again, because the bytes to
            // remove may lie beyond the read limit. A header of 46 characters becomes 43 and then
            // arrives with its CR.
            const std::string data = Applied(c.scene, *e.fix);
            const std::vector<Reported> faults = JudgeLine(c.scene, ReadLine(data, ReadLimitOf(c.scene.judge)));
            EXPECT_FALSE(Reports(faults, c.rule)) << "after the fix";
            // A safe fix leaves a line the rules find nothing in.
            if (e.fix->tier == FixTier::Safe) {
                // The first fault is read only when the assertion fails, since GoogleTest
                // evaluates the streamed message in that case alone; the list is not empty then.
                EXPECT_TRUE(faults.empty()) << "after the fix, " << InfoOf(faults[0].rule).code;
            }
        }
    }
}

// The sets and the range an explanation allows are the rule's: every
// member passes, and nothing else does.
TEST(ExplainLines, AllowedSetsAndRangesAgreeWithTheRules) {
    for (const Rule rule : {Rule::U16, Rule::U18}) {
        SCOPED_TRACE(InfoOf(rule).code);
        // Any refused code would do to obtain the allowed list. The loop then tries all 100 codes,
        // so a missing member and a surplus one both show.
        const Scene scene = HeaderScene(Put(kHeader, 40, rule == Rule::U16 ? "6600" : "3140"));
        const std::vector<std::string> allowed = Explain(scene, rule).explanation.allowed.values;
        for (int code = 0; code < 100; ++code) {
            const std::string digits{static_cast<char>('0' + code / 10), static_cast<char>('0' + code % 10)};
            const bool member = std::find(allowed.begin(), allowed.end(), digits) != allowed.end();
            // The other code stays one that passes: 00 beside a payment code,
            // 31 beside a collection code.
            const std::string codes = rule == Rule::U16 ? digits + "00" : "31" + digits;
            const std::string line = Put(kHeader, 40, codes) + "\r";
            EXPECT_EQ(Reports(JudgeLine(scene, line), rule), !member) << digits;
        }
    }

    // The months allowed on a day in January and on one in December, across
    // the year's end either way.
    for (const LocalDate day : {LocalDate{2025, 1, 15}, LocalDate{2025, 12, 31}}) {
        SCOPED_TRACE(day.month);
        // January 1999 lies outside both windows, so the rule reports on either day and the
        // explanation gives its range.
        Scene scene = HeaderScene(Put(kHeader, 31, "9901"));
        scene.checkDay = day;
        const Explanation e = Explain(scene, Rule::U12).explanation;
        const auto judged = [&](const std::string& period) {
            return !Reports(JudgeLine(scene, Put(kHeader, 31, period) + "\r"), Rule::U12);
        };
        const auto shifted = [](const std::string& period, int months) {
            // Counts months from year 0, so that the year's end needs no special case: 2501 gives
            // 300, one less is 299, which is year 24 and month index 11, written 2412. The count
            // must not go below zero.
            int count = std::stoi(period.substr(0, 2)) * 12 + std::stoi(period.substr(2, 2)) - 1 + months;
            // Adding 100, or 101 for a month counted from 0, and dropping the first character
            // keeps the leading zero: 5 becomes 105 and then 05.
            const std::string year = std::to_string(100 + count / 12).substr(1);
            const std::string month = std::to_string(101 + count % 12).substr(1);
            return year + month;
        };
        EXPECT_TRUE(judged(e.allowed.low)) << e.allowed.low;
        EXPECT_TRUE(judged(e.allowed.high)) << e.allowed.high;
        EXPECT_TRUE(judged(shifted(e.allowed.low, 1)));
        // One month outside either end must be refused. With the distance of two months below, the
        // window is exactly three months wide: 2412 to 2502 in January, 2511 to 2601 in December.
        EXPECT_FALSE(judged(shifted(e.allowed.low, -1)));
        EXPECT_FALSE(judged(shifted(e.allowed.high, 1)));
        EXPECT_EQ(shifted(e.allowed.low, 2), e.allowed.high);
    }
}

// A record one byte too long is not counted, so a trailer that is right
// differs from the records' totals. The explanation lists the record, names
// its fault as the cause and writes no trailer from the records.
TEST(ExplainLines, TrailerTotalsWithARecordNotCounted) {
    for (Rule rule : {Rule::KM1, Rule::KM2}) {
        SCOPED_TRACE(InfoOf(rule).code);
        Scene scene = TrailerScene(TrailerFor2Credits());
        scene.lineNumber = 9;
        scene.uncounted = {5};
        scene.earlier = {{Rule::B1, 5, 0}, {Rule::T2, 6, 0}, {Rule::B6, 3, 20}};
        const Explanation e = Explain(scene, rule).explanation;
        EXPECT_EQ(e.kind, ExplainKind::Value);
        EXPECT_FALSE(e.expected.has_value());
        EXPECT_FALSE(e.fix.has_value());
        ASSERT_EQ(e.basis.size(), 1u);
        EXPECT_EQ(e.basis[0].kind, BasisKind::Records);
        EXPECT_EQ(e.basis[0].count, 1);
        EXPECT_EQ(e.basis[0].sum, "100");
        EXPECT_EQ(e.basis[0].uncountedLines, (std::vector<std::int64_t>{5}));
        EXPECT_EQ(e.causedBy, (std::vector<FaultCause>{{Rule::B1, 5, 1}}));
    }
}

}  // namespace
}  // namespace lorvik
