#include "base/SystemCalls.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>

namespace lorvik {

int SystemCalls::Open(const char* pszPath, int nFlags, mode_t mode) { return ::open(pszPath, nFlags, mode); }
int SystemCalls::MakeTemp(char* pszTemplate, int nFlags) { return ::mkostemp(pszTemplate, nFlags); }
ssize_t SystemCalls::Read(int fd, void* pBuffer, std::size_t nSize) { return ::read(fd, pBuffer, nSize); }
ssize_t SystemCalls::ReadAt(int fd, void* pBuffer, std::size_t nSize, off_t nOffset) {
    return ::pread(fd, pBuffer, nSize, nOffset);
}
ssize_t SystemCalls::Write(int fd, const void* pData, std::size_t nSize) { return ::write(fd, pData, nSize); }
int SystemCalls::Stat(int fd, struct stat* pStat) { return ::fstat(fd, pStat); }
int SystemCalls::Close(int fd) { return ::close(fd); }
int SystemCalls::Unlink(const char* pszPath) { return ::unlink(pszPath); }

namespace {

SystemCalls& RealCalls() {
    static SystemCalls calls;
    return calls;
}

std::atomic<SystemCalls*> g_pCalls{nullptr};

}  // namespace

SystemCalls& System() {
    SystemCalls* pCalls = g_pCalls.load(std::memory_order_acquire);
    return pCalls ? *pCalls : RealCalls();
}

ScopedSystemCalls::ScopedSystemCalls(SystemCalls& calls) : m_pPrevious(g_pCalls.exchange(&calls)) {}

ScopedSystemCalls::~ScopedSystemCalls() { g_pCalls.store(m_pPrevious); }

}  // namespace lorvik
