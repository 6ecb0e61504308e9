// The error list of a run and the data excerpt of each entry.
#include <stdexcept>

#include "base/CharTables.h"
#include "engine/DataChecker.h"

namespace lorvik {

void CDataChecker::AddError(Rule rule, std::string_view message, int column, int count) {
    const std::int64_t lineNumber = m_reader.LineNumber();
    // An observed fault is handed on before the limit below is tested, so m_nMaxErrors cuts only
    // m_errors, not what Deliver receives.
    if (m_observer) {
        const std::string_view line = m_reader.Line();
        KeptReport report;
        report.fault = Fault{
            rule, std::string(message), lineNumber, column, count, count > 0 ? std::string(line) : std::string(), {}};
        // Built now: a kept report is delivered later, when the checker
        // has gone on.
        if (m_explaining) report.fault.explanation = Explain(rule, column, count);
        Deliver(std::move(report));
    }
    if (static_cast<int>(m_errors.size()) >= m_nMaxErrors) return;  // only the first faults are kept
    m_errors.push_back(ErrorEntry{std::string(message), lineNumber, column, MakeExcerpt(column, count)});
}

std::string CDataChecker::MakeExcerpt(int column, int count) const {
    const std::string_view line = m_reader.Line();
    const auto lengthInBytes = static_cast<std::int64_t>(line.size());
    // Widened to 64 bits before adding, so that a large column plus count cannot overflow int and
    // slip past the test. The test comes before the return for a count of 0, so a column outside
    // the line throws even when nothing is marked.
    if (column < 0 || count < 0 || static_cast<std::int64_t>(column) + count > lengthInBytes) {
        throw std::invalid_argument("MakeExcerpt: marked stretch outside the line");
    }
    if (count == 0) return {};

    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    const std::size_t length = line.size();
    std::string excerpt;
    // Exact size of the result: the marker row takes column + count, the text, dash and two hex
    // rows take length each, and five CR LF make 10.
    excerpt.reserve(static_cast<std::size_t>(column + count) + 4 * length + 10);

    excerpt.append(static_cast<std::size_t>(column), ' ');
    excerpt.append(static_cast<std::size_t>(count), '!');
    excerpt += "\r\n";
    for (char c : line) {
        const auto b = static_cast<unsigned char>(c);
        excerpt += IsTextByte(b) ? static_cast<char>(kCp852ToCp1250[b]) : '.';
    }
    excerpt += "\r\n";
    excerpt.append(length, '-');
    excerpt += "\r\n";
    // The two hex rows are read downwards, high digit above low: a byte 0x41 shows 4 over 1 in its
    // own column.
    for (char c : line) excerpt += kHexDigits[static_cast<unsigned char>(c) >> 4];
    excerpt += "\r\n";
    for (char c : line) excerpt += kHexDigits[static_cast<unsigned char>(c) & 0x0F];
    excerpt += "\r\n";
    return excerpt;
}

}  // namespace lorvik
