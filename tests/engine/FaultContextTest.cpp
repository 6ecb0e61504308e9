// The context a checker gives the explanation of each fault: the same on
// every check path and whichever way the data comes in chunks, with the
// records not counted, the earlier faults, where the line begins and how a
// cut line really ended.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/CheckerAccess.h"
#include "support/DataFile.h"
#include "support/FaultRecorder.h"
#include "support/ScriptedServices.h"

namespace lorvik {
namespace {

using test::JoinLines;
using test::kCompany;
using test::kHeader;
using test::kRecord;
using test::kText;
using test::kTrailer;

// The data in pieces of a few bytes, so that lines cross chunk borders.
class PiecesSource : public DataSource {
public:
    // The last piece may be shorter: 130 bytes in pieces of 64 give 64, 64 and 2. The size must
    // not be 0, or pos would never advance; Check uses 0 for reading from memory and doesn't come
    // here with it.
    PiecesSource(const std::string& bytes, std::size_t size) {
        for (std::size_t pos = 0; pos < bytes.size(); pos += size) m_pieces.push_back(bytes.substr(pos, size));
    }
    // After the last piece each call returns an empty view, as m_next no longer moves. The views
    // point into m_pieces, which isn't changed after construction, so they stay valid as long as
    // the source lives.
    std::string_view NextChunk() override { return m_next == m_pieces.size() ? std::string_view() : m_pieces[m_next++]; }

private:
    std::vector<std::string> m_pieces;
    std::size_t m_next = 0;
};

// A context as values, so that the contexts of two checks compare.
struct SeenContext {
    // Not set while the check runs; Check fills it in afterwards from the fault with the same
    // index.
    Rule rule{};
    std::int64_t line = 0;
    std::int64_t offset = 0;
    // The length before the line was cut, without its line end: a record with one blank too many
    // has 64.
    int trueLength = 0;
    LineEnd lineEnd = LineEnd::None;
    bool surplusBlanksOnly = false;
    int lineFeedsSkipped = 0;
    bool lineEndsData = false;
    std::int64_t bytesAfterTrailer = 0;
    bool afterTrailerOnlyFiller = false;
    LineKind previousLine = LineKind::None;
    std::string symbolTag;
    std::string headerLine;
    std::vector<std::int64_t> uncounted;
    std::vector<std::pair<Rule, std::int64_t>> earlier;
    std::int64_t payments = 0;  // the records' payment count as it stood

    // Compares every member, so one added later is compared between the paths too, without a
    // change here.
    bool operator==(const SeenContext&) const = default;
};

// The contexts and faults run in parallel: the context at an index belongs to the fault at that
// index.
struct Checked {
    std::vector<SeenContext> contexts;
    std::vector<Fault> faults;
    std::string protocol;
};

// A fixed day keeps the results the same whenever the tests run.
constexpr LocalDate kDay = test::kToday;

// Whole checks of data on a path, from memory or in pieces of piece bytes.
Checked Check(const std::string& data, CheckPath path, bool explaining, std::size_t piece = 0) {
    FixedDateClock clock(kDay);
    CDataChecker checker(clock);
    test::FaultRecorder recorder;
    test::ScriptedServices ui;
    // The path, the observer, the explaining and the watcher are all set before RunOnSource, which
    // does the whole check.
    checker.SetCheckPath(path);
    checker.SetFaultObserver(&recorder);
    checker.SetExplaining(explaining);
    Checked checked;
    std::vector<Rule> rules;
    // Called during the check. The values are copied out at once because the checker goes on
    // working after the call, and a context kept by reference would not show the state at the
    // fault.
    DataCheckerTestAccess::WatchContexts(checker, [&](const ExplainContext& context) {
        SeenContext seen;
        seen.line = context.lineNumber;
        seen.offset = context.lineOffset;
        seen.trueLength = context.trueLength;
        seen.lineEnd = context.lineEnd;
        seen.surplusBlanksOnly = context.surplusBlanksOnly;
        seen.lineFeedsSkipped = context.lineFeedsSkipped;
        seen.lineEndsData = context.lineEndsData;
        seen.bytesAfterTrailer = context.bytesAfterTrailer;
        seen.afterTrailerOnlyFiller = context.afterTrailerOnlyFiller;
        seen.previousLine = context.previousLine;
        seen.symbolTag = context.symbolTag;
        seen.headerLine = context.headerLine;
        seen.uncounted.assign(context.uncountedRecordLines.begin(), context.uncountedRecordLines.end());
        for (const EarlierFault& fault : context.earlierFaults) seen.earlier.emplace_back(fault.rule, fault.line);
        // The totals are running ones, so this is the number of payments counted up to this fault,
        // not that of the whole data.
        seen.payments = context.totals->totAll.nCount11;
        checked.contexts.push_back(seen);
    });
    // The two sources have different types with no common one between their pointers; naming the
    // base in one branch lets the other convert to it.
    std::unique_ptr<DataSource> source = piece == 0 ? std::unique_ptr<DataSource>(std::make_unique<MemorySource>(data))
                                                    : std::make_unique<PiecesSource>(data, piece);
    checker.RunOnSource(std::move(source), "TEST.DAT", 0, ui);
    checked.faults = recorder.faults;
    // Stops at the shorter list, so a missing context shows up as differing sizes in
    // CheckEverywhere and not as a read past the end.
    for (std::size_t i = 0; i < checked.contexts.size() && i < checked.faults.size(); ++i) {
        checked.contexts[i].rule = checked.faults[i].rule;
    }
    checked.protocol = checker.GetProtocol();
    return checked;
}

// The check of data explained on every path and in pieces of every size up
// to 70 bytes: every one gives the contexts of rule by rule from memory,
// and the same faults and protocol as a check that does not explain.
Checked CheckEverywhere(const std::string& data) {
    const Checked reference = Check(data, CheckPath::RuleByRule, true);
    const Checked plain = Check(data, CheckPath::Stretches, false);
    // Explaining must not change the protocol, even between two different paths.
    EXPECT_EQ(reference.protocol, plain.protocol);
    EXPECT_EQ(reference.contexts.size(), reference.faults.size());
    // With explaining off, no fault may carry an explanation.
    for (const Fault& fault : plain.faults) EXPECT_FALSE(fault.explanation.has_value());
    for (CheckPath path : {CheckPath::RuleByRule, CheckPath::OnePass, CheckPath::Stretches}) {
        // A record of 63 bytes takes 65 with its CR LF, so 64, 65 and 66 lie right around one line
        // and move the borders slowly through the line ends. Pieces of 1 put a border between any
        // two bytes, also between CR and LF; 0 means whole, from memory.
        for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{65},
                                  std::size_t{66}, std::size_t{70}}) {
            SCOPED_TRACE(::testing::Message() << "path " << static_cast<int>(path) << ", pieces of " << piece);
            const Checked checked = Check(data, path, true, piece);
            EXPECT_TRUE(checked.contexts == reference.contexts);
            EXPECT_EQ(checked.protocol, plain.protocol);
            EXPECT_EQ(checked.faults.size(), plain.faults.size());
            for (std::size_t i = 0; i < checked.faults.size() && i < plain.faults.size(); ++i) {
                // A copy, so that the explanation can be taken off and the rest compared with the
                // plain fault. The explanation itself is then compared with that of the reference.
                Fault withoutExplanation = checked.faults[i];
                EXPECT_TRUE(withoutExplanation.explanation.has_value());
                withoutExplanation.explanation.reset();
                EXPECT_EQ(withoutExplanation, plain.faults[i]);
                EXPECT_EQ(checked.faults[i].explanation, reference.faults[i].explanation);
            }
        }
    }
    // As the other runs were compared with this one, a test needs to look at its contexts alone.
    return reference;
}

// Gives the first context with the rule, or null when there is none, so callers assert before they
// use it. The pointer leads into checked and is good only while that lives.
const SeenContext* Find(const Checked& checked, Rule rule) {
    for (const SeenContext& context : checked.contexts) {
        if (context.rule == rule) return &context;
    }
    return nullptr;
}

TEST(FaultContextTest, RecordOneByteLongerIsUncountedForTheTrailer) {
    // The record made one byte longer: its length fault, then the trailer's
    // payments differ from the records, which counted none.
    const std::string longer = std::string(kRecord) + " ";
    const std::string data = JoinLines({kHeader, kCompany, longer, kText, kTrailer});
    const Checked checked = CheckEverywhere(data);

    const SeenContext* length = Find(checked, Rule::B1);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->line, 3);
    // The offset counts bytes from 0 at the start of the data; the 4 are the two CR LF after the
    // header and the company line.
    EXPECT_EQ(length->offset, static_cast<std::int64_t>(kHeader.size() + kCompany.size() + 4));
    EXPECT_EQ(length->trueLength, 64);
    EXPECT_EQ(length->lineEnd, LineEnd::CrLf);
    EXPECT_TRUE(length->surplusBlanksOnly);
    EXPECT_FALSE(length->lineEndsData);
    EXPECT_EQ(length->previousLine, LineKind::CompanyName);
    // The header is kept with its CR but without the LF.
    EXPECT_EQ(length->headerLine, std::string(kHeader) + "\r");

    const SeenContext* count = Find(checked, Rule::KM1);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->line, 5);
    // The record with the wrong length is listed by its line, which explains why the trailer's
    // count and the counted records disagree.
    EXPECT_EQ(count->uncounted, std::vector<std::int64_t>{3});
    // The data holds one payment, but its record was not counted.
    EXPECT_EQ(count->payments, 0);
    ASSERT_FALSE(count->earlier.empty());
    EXPECT_EQ(count->earlier.front(), std::make_pair(Rule::B1, std::int64_t{3}));
    EXPECT_EQ(count->previousLine, LineKind::Text);
    // True although the trailer has its own line end: what counts is that nothing follows it.
    EXPECT_TRUE(count->lineEndsData);
}

TEST(FaultContextTest, CutLineFactsSayWhatWasSkipped) {
    struct Case {
        std::string surplus;
        std::string eol;
        int trueLength;
        LineEnd lineEnd;
        bool blanksOnly;
        int lineFeeds;
    };
    // The lengths are the record's 63 plus the surplus: 3 more give 66, and the blank, two LF and
    // blank of the last case give 67. There the LF are skipped as part of the line, which ends
    // only at the CR LF, and they keep the surplus from being blanks only.
    const Case cases[] = {
        {"   ", "\r\n", 66, LineEnd::CrLf, true, 0},
        {"  X", "\r", 66, LineEnd::Cr, false, 0},
        {" \n\n ", "\r\n", 67, LineEnd::CrLf, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.surplus));
        // Joined by hand because the line end changes with the case and has to be the same on
        // every line; JoinLines writes CR LF.
        const std::string data = "UZ:" + std::string(kHeader.substr(3)) + c.eol + std::string(kCompany) + c.eol +
                                 std::string(kRecord) + c.surplus + c.eol + std::string(kText) + c.eol +
                                 std::string(kTrailer) + c.eol;
        const Checked checked = CheckEverywhere(data);
        const SeenContext* length = Find(checked, Rule::B1);
        ASSERT_NE(length, nullptr);
        EXPECT_EQ(length->trueLength, c.trueLength);
        EXPECT_EQ(length->lineEnd, c.lineEnd);
        EXPECT_EQ(length->surplusBlanksOnly, c.blanksOnly);
        EXPECT_EQ(length->lineFeedsSkipped, c.lineFeeds);
    }
}

TEST(FaultContextTest, RecordReadAsTextLineIsUncounted) {
    // The first record has no text line: the second is read as one.
    const std::string data = JoinLines({kHeader, kCompany, kRecord, kRecord, kText, kTrailer});
    const Checked checked = CheckEverywhere(data);
    ASSERT_FALSE(checked.contexts.empty());
    const SeenContext& text = checked.contexts.front();
    // Any of the text line rules will do, as the test is about the context and not about which of
    // them the record breaks first. The two bounds rely on T1 to T4 standing in this order in the
    // enum.
    EXPECT_GE(text.rule, Rule::T1);
    EXPECT_LE(text.rule, Rule::T4);
    EXPECT_EQ(text.line, 4);
    EXPECT_EQ(text.previousLine, LineKind::Transaction);
    EXPECT_EQ(text.uncounted, std::vector<std::int64_t>{4});
}

TEST(FaultContextTest, DataAfterTheTrailer) {
    struct Case {
        std::string after;
        bool filler;
    };
    // Blanks, line ends and the byte 1A are filler in any mix. One other character is enough to
    // make the rest data, even at the end of 90 blanks.
    const Case cases[] = {{"\x1A", true}, {"\r\n  \r\n\x1A\x1A", true}, {"\r\nKZ:0", false}, {std::string(90, ' ') + "x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.after));
        const std::string valid = JoinLines({kHeader, kCompany, kRecord, kText, kTrailer});
        const Checked checked = CheckEverywhere(valid + c.after);
        const SeenContext* after = Find(checked, Rule::R3);
        ASSERT_NE(after, nullptr);
        // The fault is placed at the first byte behind the trailer's line end, and the byte count
        // runs from there to the end of the data: the second case has 8, its line ends included.
        EXPECT_EQ(after->offset, static_cast<std::int64_t>(valid.size()));
        EXPECT_EQ(after->bytesAfterTrailer, static_cast<std::int64_t>(c.after.size()));
        EXPECT_EQ(after->afterTrailerOnlyFiller, c.filler);
        EXPECT_EQ(after->previousLine, LineKind::Trailer);
    }
}

TEST(FaultContextTest, TrailerWithoutLineEndEndsTheData) {
    // JoinLines ends every line it is given, so the trailer is added outside it to stay without a
    // line end.
    const std::string data = JoinLines({kHeader, kCompany, kRecord, kText}) + std::string(kTrailer);
    const Checked checked = CheckEverywhere(data);
    // The missing line end is the only fault, so the trailer still agrees with the one record.
    ASSERT_EQ(checked.contexts.size(), 1u);
    const SeenContext& trailer = checked.contexts.front();
    EXPECT_EQ(trailer.rule, Rule::K1);
    EXPECT_EQ(trailer.trueLength, 47);
    // No line end together with lineEndsData means the data stopped here, as opposed to a line
    // that was closed in some other way.
    EXPECT_EQ(trailer.lineEnd, LineEnd::None);
    EXPECT_TRUE(trailer.lineEndsData);
}

TEST(FaultContextTest, SymbolLinesAfterAStretchOfSoundRecords) {
    // Sound records with symbol lines (a stretch on the default path), then
    // a symbol line with a letter: its tag in the context, and the line
    // before it the text line; then a record out of place after a symbol.
    std::vector<std::string> lines = {std::string(kHeader), std::string(kCompany)};
    for (int i = 0; i < 20; ++i) {
        lines.push_back(std::string(kRecord));
        lines.push_back(std::string(kText));
        lines.push_back("VS:123");
    }
    lines.push_back(std::string(kRecord));
    lines.push_back(std::string(kText));
    lines.push_back("VS:12A");
    lines.push_back("XX:");
    lines.push_back(std::string(kTrailer));
    std::string data;
    for (const std::string& line : lines) data += line + "\r\n";
    const Checked checked = CheckEverywhere(data);
    // At least two, not exactly two: the trailer fits data with one record, so with 21 of them it
    // can bring further faults.
    ASSERT_GE(checked.contexts.size(), 2u);
    const SeenContext& symbol = checked.contexts[0];
    EXPECT_EQ(symbol.line, 65);
    // The tag is kept with its colon.
    EXPECT_EQ(symbol.symbolTag, "VS:");
    EXPECT_EQ(symbol.previousLine, LineKind::Text);
    const SeenContext& outOfPlace = checked.contexts[1];
    EXPECT_EQ(outOfPlace.rule, Rule::R1);
    // The line with the bad symbol still counts as a symbol line for the one after it.
    EXPECT_EQ(outOfPlace.previousLine, LineKind::Symbol);
    // Holds the faults before this one and not the fault itself, here just that of the symbol
    // line.
    EXPECT_EQ(outOfPlace.earlier.size(), 1u);
}

}  // namespace
}  // namespace lorvik
