// An open file, closed when its owner lets it go. Every call on it goes
// through the system-call seam, a call interrupted by a signal is made
// again here (and nowhere else), and a failure throws an InputFailure with
// the error number and the file's path.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace lorvik {

class FileDescriptor {
public:
    FileDescriptor() = default;
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // Opens path; throws on failure.
    static FileDescriptor Open(const std::string& path, int flags, mode_t mode = 0);

    bool IsOpen() const { return m_fd >= 0; }
    int Get() const { return m_fd; }
    const std::string& Path() const { return m_path; }

    // Up to byteCount bytes; 0 at the end of the file.
    std::size_t ReadSome(void* buffer, std::size_t byteCount) const;
    // byteCount bytes from offset on, fewer only where the file ends.
    std::size_t ReadAt(void* buffer, std::size_t byteCount, std::int64_t offset) const;
    // All byteCount bytes; a write that takes nothing counts as a full disk.
    void WriteAll(const void* data, std::size_t byteCount) const;
    std::int64_t Size() const;
    // Closes now and throws when closing failed (written data may be lost).
    void Close();

private:
    FileDescriptor(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    [[noreturn]] void Fail(int errnoCode) const;

    int m_fd = -1;
    std::string m_path;
};

}  // namespace lorvik
