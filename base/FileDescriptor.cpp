/*
 * Owns one descriptor together with its path and passes the work on it to System(), turning a
 * failed open, read, write or size query into an exception made from errno and the path. Opening,
 * reading and writing go through Retry; the size query and the closing calls are made once. A
 * descriptor of -1 means that nothing is held, and moving from an object or closing it leaves that
 * value behind, so the same number is not closed twice.
 */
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
        // errno counts only after a negative result; a successful call may leave an old EINTR in
        // it.
        if (result >= 0 || errno != EINTR) return result;
    }
}

}  // namespace

void ThrowSystemFailure(int errnoCode, const std::string& path) {
    throw InputFailure(ErrorFromErrno(errnoCode, path), path);
}

FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0) System().Close(m_fd);  // a failure to close a file only read is of no consequence
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far would leak if it were overwritten while open.
        if (m_fd >= 0) System().Close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

FileDescriptor FileDescriptor::Open(const std::string& path, int flags, mode_t mode) {
    const int fd = Retry([&] { return System().Open(path.c_str(), flags, mode); });
    if (fd < 0) ThrowSystemFailure(errno, path);
    return FileDescriptor(fd, path);
}

void FileDescriptor::Fail(int errnoCode) const { ThrowSystemFailure(errnoCode, m_path); }

std::size_t FileDescriptor::ReadSome(void* buffer, std::size_t byteCount) const {
    const ssize_t read = Retry([&] { return System().Read(m_fd, buffer, byteCount); });
    if (read < 0) Fail(errno);
    return static_cast<std::size_t>(read);
}

std::size_t FileDescriptor::ReadAt(void* buffer, std::size_t byteCount, std::int64_t offset) const {
    std::size_t have = 0;
    while (have < byteCount) {
        const ssize_t read = Retry([&] {
            // Each pass asks only for what is missing: with 300 of 1000 bytes read, the next call
            // wants 700 at offset + 300.
            return System().ReadAt(m_fd, static_cast<char*>(buffer) + have, byteCount - have,
                                   static_cast<off_t>(offset + static_cast<std::int64_t>(have)));
        });
        if (read < 0) Fail(errno);
        if (read == 0) break;  // the file ends here
        have += static_cast<std::size_t>(read);
    }
    return have;
}

void FileDescriptor::WriteAll(const void* data, std::size_t byteCount) const {
    const char* p = static_cast<const char*>(data);
    while (byteCount > 0) {
        const ssize_t written = Retry([&] { return System().Write(m_fd, p, byteCount); });
        if (written < 0) Fail(errno);
        // Without this, byteCount would stay the same and the loop might never end.
        if (written == 0) Fail(ENOSPC);
        p += written;
        byteCount -= static_cast<std::size_t>(written);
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
    const int result = System().Close(std::exchange(m_fd, -1));
    // m_fd is already -1 here, so the destructor does not close the number again when this throws.
    if (result != 0 && errno != EINTR) Fail(errno);
}

}  // namespace lorvik
