#include "base/SystemCalls.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string>

#include "base/TextCodec.h"
#endif

namespace lorvik {

#ifndef _WIN32

int SystemCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int SystemCalls::MakeTemp(char* nameTemplate, int flags) { return ::mkostemp(nameTemplate, flags); }
ssize_t SystemCalls::Read(int fd, void* buffer, std::size_t byteCount) { return ::read(fd, buffer, byteCount); }
ssize_t SystemCalls::ReadAt(int fd, void* buffer, std::size_t byteCount, std::int64_t offset) {
    return ::pread(fd, buffer, byteCount, static_cast<off_t>(offset));
}
ssize_t SystemCalls::Write(int fd, const void* data, std::size_t byteCount) { return ::write(fd, data, byteCount); }
int SystemCalls::Stat(int fd, struct stat* statPtr) { return ::fstat(fd, statPtr); }
int SystemCalls::Close(int fd) { return ::close(fd); }
int SystemCalls::Unlink(const char* path) { return ::unlink(path); }

void AdviseSequential(int fd) { ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL); }

void WaitOnReads(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

bool IsTerminal(int fd) { return ::isatty(fd) != 0; }

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

void UseBinaryMode(std::FILE* /*stream*/) {}

void PutText(std::FILE* stream, std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stream); }

std::string TemporaryFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string folder = (tmpdir && *tmpdir) ? tmpdir : "/tmp";
    if (folder.back() != '/') folder += '/';
    return folder;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPathSeparator(char c) { return c == '/'; }

#else

// Windows. Files are opened with CreateFileW from the UTF-8 path, so that a
// name outside the system's code page is the file the user named, and are
// handed to the C library as descriptors in binary mode: no byte of a CR LF
// is added or taken away. The errors are given as the errno values of the
// same situation on POSIX systems, so that both builds report the same
// numbers.

namespace {

int ErrnoOfWindowsError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_NOT_READY: return ENXIO;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE: return EIO;
    default: return EIO;
    }
}

int FailWith(DWORD error) {
    errno = ErrnoOfWindowsError(error);
    return -1;
}

std::wstring WidePath(const char* path) {
    const std::u16string wide = Utf8ToUtf16(path);
    return std::wstring(wide.begin(), wide.end());
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

int SystemCalls::Open(const char* path, int flags, mode_t /*mode*/) {
    const int access = flags & (O_RDONLY | O_WRONLY | O_RDWR);
    DWORD desired = GENERIC_READ;
    if (access == O_WRONLY) desired = GENERIC_WRITE;
    if (access == O_RDWR) desired = GENERIC_READ | GENERIC_WRITE;
    if (flags & O_APPEND) desired = (desired & ~GENERIC_WRITE) | FILE_APPEND_DATA;
    // Nobody else may write a file while it is read or written here; the temporary file is shared with this program's own second
    // handle and may be removed while open.
    DWORD share = FILE_SHARE_READ;
    // A file written here may be removed while it is open: the output of a
    // check stopped by Ctrl+C is removed before the handle is closed.
    if (access != O_RDONLY) share |= FILE_SHARE_DELETE;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (flags & kOpenTemporary) {
        share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        attributes = FILE_ATTRIBUTE_TEMPORARY;
    }
    DWORD disposition = OPEN_EXISTING;
    if ((flags & O_CREAT) && (flags & O_EXCL)) {
        disposition = CREATE_NEW;
    } else if ((flags & O_CREAT) && (flags & O_TRUNC)) {
        disposition = CREATE_ALWAYS;
    } else if (flags & O_CREAT) {
        disposition = OPEN_ALWAYS;
    } else if (flags & O_TRUNC) {
        disposition = TRUNCATE_EXISTING;
    }
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, (flags & O_CLOEXEC) ? FALSE : TRUE};
    const HANDLE handle = ::CreateFileW(WidePath(path).c_str(), desired, share, &security, disposition,
                                        attributes | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return FailWith(::GetLastError());
    // A folder opens only with FILE_FLAG_BACKUP_SEMANTICS: a folder given as
    // a file is refused above with "access denied", as on POSIX systems.
    int crtFlags = _O_BINARY | (flags & (O_RDONLY | O_WRONLY | O_RDWR | O_APPEND));
    if (flags & O_CLOEXEC) crtFlags |= _O_NOINHERIT;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), crtFlags);
    if (fd < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

int SystemCalls::MakeTemp(char* nameTemplate, int flags) {
    // The Xs at the end are replaced by letters and digits until a name is
    // found that no file has.
    const std::size_t length = std::strlen(nameTemplate);
    std::size_t xs = 0;
    while (xs < length && nameTemplate[length - 1 - xs] == 'X') ++xs;
    if (xs < 6) {
        errno = EINVAL;
        return -1;
    }
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device entropy;
    std::mt19937_64 random(static_cast<std::uint64_t>(entropy()) ^ ::GetTickCount64() ^ ::GetCurrentProcessId());
    for (int attempt = 0; attempt < 1000; ++attempt) {
        for (std::size_t i = length - xs; i < length; ++i) nameTemplate[i] = kLetters[random() % 36];
        const int fd = Open(nameTemplate, O_RDWR | O_CREAT | O_EXCL | flags, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

ssize_t SystemCalls::Read(int fd, void* buffer, std::size_t byteCount) {
    const auto count = static_cast<unsigned>(std::min<std::size_t>(byteCount, INT_MAX));
    return ::_read(fd, buffer, count);
}

ssize_t SystemCalls::ReadAt(int fd, void* buffer, std::size_t byteCount, std::int64_t offset) {
    // ReadFile at an offset moves a synchronous handle's file position to the
    // end of what it read; the position is put back, so that a sequential
    // read of the same file goes on where it was.
    const HANDLE handle = HandleOf(fd);
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT)) return FailWith(::GetLastError());
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    DWORD read = 0;
    const auto count = static_cast<DWORD>(std::min<std::size_t>(byteCount, 1u << 30));
    const BOOL ok = ::ReadFile(handle, buffer, count, &read, &at);
    const DWORD error = ::GetLastError();
    ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
    if (!ok) return error == ERROR_HANDLE_EOF ? 0 : FailWith(error);
    return static_cast<ssize_t>(read);
}

ssize_t SystemCalls::Write(int fd, const void* data, std::size_t byteCount) {
    const auto count = static_cast<unsigned>(std::min<std::size_t>(byteCount, INT_MAX));
    return ::_write(fd, data, count);
}

int SystemCalls::Stat(int fd, struct stat* statPtr) {
    // The kind of file and its size from the handle, all 64 bits of it.
    const HANDLE handle = HandleOf(fd);
    *statPtr = {};
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: statPtr->st_mode = S_IFREG; break;
    case FILE_TYPE_CHAR: statPtr->st_mode = S_IFCHR; return 0;
    case FILE_TYPE_PIPE: statPtr->st_mode = S_IFIFO; return 0;
    default: return FailWith(::GetLastError());
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size)) return FailWith(::GetLastError());
    statPtr->st_size = static_cast<decltype(statPtr->st_size)>(size.QuadPart);
    return 0;
}

int SystemCalls::Close(int fd) { return ::_close(fd); }

int SystemCalls::Unlink(const char* path) {
    return ::DeleteFileW(WidePath(path).c_str()) ? 0 : FailWith(::GetLastError());
}

void AdviseSequential(int /*fd*/) {}  // every file is opened for sequential reading

void WaitOnReads(int /*fd*/) {}

std::string TemporaryFolder() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH + 1) return ".\\";
    std::string folder = Utf16ToUtf8(std::u16string(buffer, buffer + length));
    if (!IsPathSeparator(folder.back())) folder += '\\';
    return folder;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(WidePath(path.c_str()).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsPathSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wideArgs = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wideArgs == nullptr) return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        const std::wstring_view wide(wideArgs[i]);
        arguments.push_back(Utf16ToUtf8(std::u16string(wide.begin(), wide.end())));
    }
    ::LocalFree(wideArgs);
    return arguments;
}

void UseBinaryMode(std::FILE* stream) { ::_setmode(::_fileno(stream), _O_BINARY); }

void PutText(std::FILE* stream, std::string_view utf8) {
    const int fd = ::_fileno(stream);
    if (fd < 0 || !IsTerminal(fd)) {
        std::fwrite(utf8.data(), 1, utf8.size(), stream);
        return;
    }
    std::fflush(stream);
    const std::u16string wide = Utf8ToUtf16(utf8);
    DWORD written = 0;
    ::WriteConsoleW(HandleOf(fd), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

bool IsTerminal(int fd) {
    // A console, not merely a character device such as NUL.
    DWORD mode = 0;
    return ::_isatty(fd) != 0 && ::GetConsoleMode(HandleOf(fd), &mode) != 0;
}

#endif

std::size_t LastSeparator(const std::string& path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsPathSeparator(path[i - 1])) return i - 1;
    }
    return std::string::npos;
}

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
