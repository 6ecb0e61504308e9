#include "base/FileDescriptor.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "base/InputFailure.h"
#include "base/SystemCalls.h"
#include "base/SystemError.h"

namespace lorvik {

namespace {

// Makes the call again for as long as a signal interrupts it.
template <typename Call>
auto Retry(Call call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR) return result;
    }
}

}  // namespace

void ThrowSystemFailure(int nErrno, const std::string& strPath) {
    throw InputFailure(ErrorFromErrno(nErrno, strPath), strPath);
}

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) System().Close(m_fd);  // a failure to close a file only read is of no consequence
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_strPath(std::move(other.m_strPath)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) System().Close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_strPath = std::move(other.m_strPath);
    }
    return *this;
}

FileDescriptor FileDescriptor::Open(const std::string& strPath, int nFlags, mode_t mode) {
    const int fd = Retry([&] { return System().Open(strPath.c_str(), nFlags, mode); });
    if (fd < 0) ThrowSystemFailure(errno, strPath);
    return FileDescriptor(fd, strPath);
}

void FileDescriptor::Fail(int nErrno) const { ThrowSystemFailure(nErrno, m_strPath); }

std::size_t FileDescriptor::ReadSome(void* pBuffer, std::size_t nSize) const {
    const ssize_t nRead = Retry([&] { return System().Read(m_fd, pBuffer, nSize); });
    if (nRead < 0) Fail(errno);
    return static_cast<std::size_t>(nRead);
}

std::size_t FileDescriptor::ReadAt(void* pBuffer, std::size_t nSize, std::int64_t nOffset) const {
    std::size_t nHave = 0;
    while (nHave < nSize) {
        const ssize_t nRead = Retry([&] {
            return System().ReadAt(m_fd, static_cast<char*>(pBuffer) + nHave, nSize - nHave,
                                   static_cast<off_t>(nOffset + static_cast<std::int64_t>(nHave)));
        });
        if (nRead < 0) Fail(errno);
        if (nRead == 0) break;  // the file ends here
        nHave += static_cast<std::size_t>(nRead);
    }
    return nHave;
}

void FileDescriptor::WriteAll(const void* pData, std::size_t nSize) const {
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0) {
        const ssize_t nWritten = Retry([&] { return System().Write(m_fd, p, nSize); });
        if (nWritten < 0) Fail(errno);
        if (nWritten == 0) Fail(ENOSPC);
        p += nWritten;
        nSize -= static_cast<std::size_t>(nWritten);
    }
}

std::int64_t FileDescriptor::Size() const {
    struct stat st {};
    if (System().Stat(m_fd, &st) != 0) Fail(errno);
    return static_cast<std::int64_t>(st.st_size);
}

void FileDescriptor::Close() {
    if (m_fd < 0) return;
    // Not made again after EINTR: the descriptor is gone either way.
    const int nResult = System().Close(std::exchange(m_fd, -1));
    if (nResult != 0 && errno != EINTR) Fail(errno);
}

}  // namespace lorvik
