// The error list of a run and the data excerpt of each entry.
#include <stdexcept>

#include "engine/CharTables.h"
#include "engine/DataChecker.h"

#include "input/JoinedStream.h"

namespace lorvik {

void CDataChecker::AddError(Rule rule, std::string_view strMessage, int nColumn, int nCount) {
    // A fault of data still being joined counts only once the joining is
    // done; a failed joining throws the check away here.
    if (m_pJoining) m_pJoining->WaitUntilJoined();
    if (m_pObserver) m_pObserver->OnFault(rule, strMessage, m_nLine, nColumn, nCount, m_strLine);
    if (static_cast<int>(m_errors.size()) >= m_nMaxErrors) return;  // only the first faults are kept
    m_errors.push_back(ErrorEntry{std::string(strMessage), m_nLine, nColumn, MakeExcerpt(nColumn, nCount)});
}

std::string CDataChecker::MakeExcerpt(int nColumn, int nCount) const {
    const auto nLength = static_cast<std::int64_t>(m_strLine.size());
    if (nColumn < 0 || nCount < 0 || static_cast<std::int64_t>(nColumn) + nCount > nLength) {
        throw std::invalid_argument("MakeExcerpt: marked stretch outside the line");
    }
    if (nCount == 0) return {};

    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    const std::size_t length = m_strLine.size();
    std::string excerpt;
    excerpt.reserve(static_cast<std::size_t>(nColumn + nCount) + 4 * length + 10);

    excerpt.append(static_cast<std::size_t>(nColumn), ' ');
    excerpt.append(static_cast<std::size_t>(nCount), '!');
    excerpt += "\r\n";
    for (char c : m_strLine) {
        const auto b = static_cast<unsigned char>(c);
        excerpt += IsTextByte(b) ? static_cast<char>(kCp852ToCp1250[b]) : '.';
    }
    excerpt += "\r\n";
    excerpt.append(length, '-');
    excerpt += "\r\n";
    for (char c : m_strLine) excerpt += kHexDigits[static_cast<unsigned char>(c) >> 4];
    excerpt += "\r\n";
    for (char c : m_strLine) excerpt += kHexDigits[static_cast<unsigned char>(c) & 0x0F];
    excerpt += "\r\n";
    return excerpt;
}

}  // namespace lorvik
