// The seam between the program and the operating system's file calls. The
// input and the output go through it, so that a test can make any call fail
// in process and watch the error path that follows; everything else gets
// the real calls.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace lorvik {

class SystemCalls {
public:
    virtual ~SystemCalls() = default;
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual int MakeTemp(char* nameTemplate, int flags);  // mkostemp
    virtual ssize_t Read(int fd, void* buffer, std::size_t sizeValue);
    virtual ssize_t ReadAt(int fd, void* buffer, std::size_t sizeValue, off_t offset);
    virtual ssize_t Write(int fd, const void* data, std::size_t sizeValue);
    virtual int Stat(int fd, struct stat* statPtr);
    virtual int Close(int fd);
    virtual int Unlink(const char* path);
};

// The calls in use.
SystemCalls& System();

// Puts other calls in place for as long as it lives (tests only; not while
// another thread makes calls).
class ScopedSystemCalls {
public:
    explicit ScopedSystemCalls(SystemCalls& calls);
    ~ScopedSystemCalls();
    ScopedSystemCalls(const ScopedSystemCalls&) = delete;
    ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

private:
    SystemCalls* m_previous;
};

}  // namespace lorvik
