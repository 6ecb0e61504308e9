#include "input/FileSource.h"

#include <algorithm>

#include "base/ByteSum.h"

namespace lorvik {

namespace {
constexpr std::size_t kWindowSize = 1 << 20;
}

// A small file needs no more room than its own size.
CFileSource::CFileSource(FileDescriptor file, std::int64_t nSize, std::unique_ptr<TempFile> pTemp)
    : m_pTemp(std::move(pTemp)),
      m_file(std::move(file)),
      m_nLeft(nSize),
      m_window(static_cast<std::size_t>(std::clamp<std::int64_t>(nSize, 1, kWindowSize))) {}

std::string_view CFileSource::NextChunk() {
    if (m_nLeft <= 0) return {};
    const auto nWanted = static_cast<std::size_t>(std::min<std::int64_t>(m_nLeft, kWindowSize));
    const std::size_t nRead = m_file.ReadSome(m_window.data(), nWanted);
    if (nRead == 0) {
        m_nLeft = 0;  // the file was cut short meanwhile: the data ends here
        return {};
    }
    m_nLeft -= static_cast<std::int64_t>(nRead);
    if (m_bSum) m_wSum = static_cast<std::uint16_t>(m_wSum + ByteSum(m_window.data(), nRead));
    return {m_window.data(), nRead};
}

std::uint16_t CVolumeSource::SumOfAll() {
    while (!NextChunk().empty()) {}
    return m_wSum;
}

}  // namespace lorvik
