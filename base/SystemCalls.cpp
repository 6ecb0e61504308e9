#include "base/SystemCalls.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>

namespace lorvik {

int SystemCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int SystemCalls::MakeTemp(char* nameTemplate, int flags) { return ::mkostemp(nameTemplate, flags); }
ssize_t SystemCalls::Read(int fd, void* buffer, std::size_t sizeValue) { return ::read(fd, buffer, sizeValue); }
ssize_t SystemCalls::ReadAt(int fd, void* buffer, std::size_t sizeValue, off_t offset) {
    return ::pread(fd, buffer, sizeValue, offset);
}
ssize_t SystemCalls::Write(int fd, const void* data, std::size_t sizeValue) { return ::write(fd, data, sizeValue); }
int SystemCalls::Stat(int fd, struct stat* statPtr) { return ::fstat(fd, statPtr); }
int SystemCalls::Close(int fd) { return ::close(fd); }
int SystemCalls::Unlink(const char* path) { return ::unlink(path); }

namespace {

SystemCalls& RealCalls() {
    static SystemCalls calls;
    return calls;
}

std::atomic<SystemCalls*> g_pCalls{nullptr};

}  // namespace

SystemCalls& System() {
    SystemCalls* callsPtr = g_pCalls.load(std::memory_order_acquire);
    return callsPtr ? *callsPtr : RealCalls();
}

ScopedSystemCalls::ScopedSystemCalls(SystemCalls& calls) : m_previous(g_pCalls.exchange(&calls)) {}

ScopedSystemCalls::~ScopedSystemCalls() { g_pCalls.store(m_previous); }

}  // namespace lorvik
