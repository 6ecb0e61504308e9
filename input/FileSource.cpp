#include "input/FileSource.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>


namespace lorvik {

namespace {
constexpr std::size_t kWindowSize = 1 << 20;
}

// A small file needs no more room than its own size.
CFileSource::CFileSource(int fd, std::int64_t nSize)
    : m_fd(fd), m_nLeft(nSize), m_window(static_cast<std::size_t>(std::clamp<std::int64_t>(nSize, 1, kWindowSize))) {}

CFileSource::~CFileSource() { ::close(m_fd); }

std::string_view CFileSource::NextChunk() {
    if (m_nLeft <= 0) return {};
    const auto nWanted = static_cast<std::size_t>(std::min<std::int64_t>(m_nLeft, kWindowSize));
    ssize_t nRead;
    do {
        nRead = ::read(m_fd, m_window.data(), nWanted);
    } while (nRead < 0 && errno == EINTR);
    if (nRead < 0) {
        throw std::system_error(errno, std::generic_category(), "reading the joined data");
    }
    if (nRead == 0) {
        m_nLeft = 0;  // the file was cut short meanwhile: the data ends here
        return {};
    }
    m_nLeft -= nRead;
    return {m_window.data(), static_cast<std::size_t>(nRead)};
}

}  // namespace lorvik
