// What the checker knew when a rule reported a fault, for the explanation
// built at that moment (a checker asked to explain, with an observer). None
// of this runs otherwise: the record loop notes the kinds of its lines only
// while explaining, and the line reader keeps the facts of a cut line only
// then.
#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/DataChecker.h"
#include "rules/RecordLayout.h"

namespace lorvik {

namespace {

// The longest a line of the kind a rule judges may be, without its line end;
// -1 for the record sequence's rules, which hold a line to no length.
int LongestLine(Rule rule) {
    const std::string_view record = InfoOf(rule).record;
    if (record == "UZ") return header::kLength - 1;
    if (record == "NP") return companyName::kReadLimit - 1;
    if (record == "BZ") return record::kRecordLength - 1;
    if (record == "TE") return kTextLineLimit - 1;
    if (record == "SYM") return kSymbolLineLimit - 1;
    if (record == "KZ") return trailer::kLength - 1;
    return -1;
}

bool IsRecordTag(std::string_view line) { return line.size() >= 3 && std::memcmp(line.data(), "BZ:", 3) == 0; }

bool IsFiller(std::string_view bytes) {
    return bytes.find_first_not_of(std::string_view(" \r\n\x1A", 4)) == std::string_view::npos;
}

int Clamped(std::int64_t value) { return static_cast<int>(std::min<std::int64_t>(value, INT_MAX)); }

}  // namespace

// The kind of the current line; the line before keeps its own. A line is
// told by where it begins: the empty line at the end of the data has the
// number of the last line, but a place of its own.
void CDataChecker::NoteLineKind(LineKind kind) {
    const std::int64_t offset = m_reader.LineOffset();
    if (offset != m_kindOffset) {
        m_previousKind = m_currentKind;
        m_kindOffset = offset;
    }
    m_currentKind = kind;
}

// A stretch of sound records ends with the text line or a symbol line of
// its last record; the line before the next one is that line.
void CDataChecker::NoteStretchEnd(std::size_t endIndex) {
    const std::string_view chunk = m_reader.Chunk();
    std::size_t end = endIndex;
    if (end > 0 && chunk[end - 1] == '\n') --end;
    if (end > 0 && chunk[end - 1] == '\r') --end;
    std::size_t begin = end;
    while (begin > 0 && chunk[begin - 1] != '\r' && chunk[begin - 1] != '\n') --begin;
    m_currentKind = chunk.substr(begin, 3) == "TE:" ? LineKind::Text : LineKind::Symbol;
    m_kindOffset = -1;  // a place no line has: the next line noted follows it
}

Explanation CDataChecker::Explain(Rule rule, int column, int count) {
    std::string_view line = m_reader.Line();
    const std::int64_t lineNumber = m_reader.LineNumber();

    // A record of the wrong length is not counted, nor a record read where
    // the text line of the record before it was due.
    const bool textRule = rule >= Rule::T1 && rule <= Rule::T4;
    if ((rule == Rule::B1 || (textRule && IsRecordTag(line))) &&
        (m_uncountedLines.empty() || m_uncountedLines.back() != lineNumber)) {
        m_uncountedLines.push_back(lineNumber);
    }

    ExplainContext context;
    context.header = &m_header;
    context.totals = &m_totals;
    context.headerLine = m_headerLine;
    context.companyLine = m_companyLine;
    context.checkDay = m_clock.Today();
    context.lineNumber = lineNumber;
    context.lineOffset = m_reader.LineOffset();

    // How the line really ended: from the reader's notes for a cut line,
    // from the line itself and what was taken after it for any other.
    const bool endsWithCr = !line.empty() && line.back() == '\r';
    const std::int64_t inLine = static_cast<std::int64_t>(line.size()) - (endsWithCr ? 1 : 0);
    std::int64_t length = inLine;
    bool restBlanks = true;
    bool restFiller = true;
    if (const CutLineFacts* cut = m_reader.CutLine()) {
        length = cut->length;
        context.lineEnd = cut->lineEnd;
        context.lineFeedsSkipped = Clamped(cut->lineFeeds);
        restBlanks = cut->restBlanksOnly;
        restFiller = cut->restFillerOnly;
    } else if (endsWithCr) {
        const std::int64_t taken = m_reader.ReadPos() - context.lineOffset;
        context.lineEnd = taken > static_cast<std::int64_t>(line.size()) ? LineEnd::CrLf : LineEnd::Cr;
    }
    context.trueLength = Clamped(length);
    if (const int longest = LongestLine(rule); longest >= 0 && length > longest) {
        const std::string_view surplus =
            line.substr(std::min<std::size_t>(static_cast<std::size_t>(longest), line.size()),
                        static_cast<std::size_t>(std::max<std::int64_t>(inLine - longest, 0)));
        context.surplusBlanksOnly = restBlanks && surplus.find_first_not_of(' ') == std::string_view::npos;
    }
    context.lineEndsData = context.lineEnd == LineEnd::None || m_reader.AtDataEnd();

    context.previousLine = m_kindOffset == context.lineOffset ? m_previousKind : m_currentKind;
    if (InfoOf(rule).record == "SYM") {
        context.symbolName = m_symbolName;
        context.symbolTag = m_symbolTag;
    }
    context.uncountedRecordLines = m_uncountedLines;
    context.earlierFaults = m_earlierFaults;

    // Data after the trailer: read on to its end, as nothing after it is
    // judged.
    if (rule == Rule::R3) {
        const std::int64_t taken = m_reader.ReadPos() - context.lineOffset;
        const bool lineFiller = IsFiller(line) && restFiller;
        const RestOfData rest = m_reader.ReadOnToEnd();
        line = m_reader.Line();  // the reader's own copy now
        context.bytesAfterTrailer = taken + rest.bytes;
        context.afterTrailerOnlyFiller = lineFiller && rest.fillerOnly;
    }

    if (m_contextWatch) m_contextWatch(context);
    Explanation explanation = rules::ExplainFault(rule, line, column, count, context);
    m_earlierFaults.push_back(EarlierFault{rule, lineNumber, column});
    return explanation;
}

}  // namespace lorvik
