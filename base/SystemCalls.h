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
    virtual int Open(const char* pszPath, int nFlags, mode_t mode);
    virtual int MakeTemp(char* pszTemplate, int nFlags);  // mkostemp
    virtual ssize_t Read(int fd, void* pBuffer, std::size_t nSize);
    virtual ssize_t ReadAt(int fd, void* pBuffer, std::size_t nSize, off_t nOffset);
    virtual ssize_t Write(int fd, const void* pData, std::size_t nSize);
    virtual int Stat(int fd, struct stat* pStat);
    virtual int Close(int fd);
    virtual int Unlink(const char* pszPath);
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
    SystemCalls* m_pPrevious;
};

}  // namespace lorvik
