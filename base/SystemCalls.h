// The seam between the program and the operating system's file calls. The
// input and the output go through it, so that a test can make any call fail
// in process and watch the error path that follows; everything else gets
// the real calls.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Windows knows neither close-on-exec nor non-blocking opens: its handles are
// not inherited unless a child is asked to inherit them, and a file opens at
// once. The flags keep their POSIX names so that callers say what they mean
// on both systems.
#ifdef _WIN32
#define O_CLOEXEC _O_NOINHERIT
#define O_NONBLOCK 0
#endif

namespace lorvik {

// Marks an open of the check's own temporary file. On Windows every other
// file is opened without sharing its writing (nobody may change the input
// while it is read); the temporary file is written by the joining and read
// by the check at the same time, and may be removed while the check still
// holds it. Nothing on POSIX systems.
#ifdef _WIN32
inline constexpr int kOpenTemporary = _O_SHORT_LIVED;
#else
inline constexpr int kOpenTemporary = 0;
#endif

class SystemCalls {
public:
    virtual ~SystemCalls() = default;
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual int MakeTemp(char* nameTemplate, int flags);  // mkostemp
    virtual ssize_t Read(int fd, void* buffer, std::size_t byteCount);
    // Reads at an offset and leaves the file position where it was (pread).
    virtual ssize_t ReadAt(int fd, void* buffer, std::size_t byteCount, std::int64_t offset);
    virtual ssize_t Write(int fd, const void* data, std::size_t byteCount);
    virtual int Stat(int fd, struct stat* statPtr);
    virtual int Close(int fd);
    virtual int Unlink(const char* path);
};

// Hints that do not fail: the file is read from start to end; a volume
// opened without waiting (a FIFO, a device) is read with waiting from now on.
void AdviseSequential(int fd);
void WaitOnReads(int fd);

// True when fd is a terminal someone types at. On Windows the device NUL is
// a character device too, which the C library's isatty takes for one: a
// batch job's "<NUL" would then be asked questions nobody answers.
bool IsTerminal(int fd);

// The program's arguments in UTF-8, the program's name first. On Windows they
// are taken from the wide command line (split by the system's rules, so
// that "C:\\Ω data\\x.01A" in quotes is one argument), not from the
// narrow argv, which holds only what the system's code page can say.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Makes stream write its bytes as they are: on Windows no CR is put before
// an LF (the protocol and the generated data carry their own CR LF).
void UseBinaryMode(std::FILE* stream);

// Writes UTF-8 text to stream. A Windows console is given the text as
// UTF-16, which it shows whatever its code page; a file or a pipe gets the
// UTF-8 bytes.
void PutText(std::FILE* stream, std::string_view utf8);

// The folder for temporary files, ending with its separator: on POSIX
// systems $TMPDIR, else /tmp; on Windows the user's temporary folder (TMP,
// TEMP, the user's profile), in UTF-8.
std::string TemporaryFolder();

// True when path names an existing folder.
bool IsFolder(const std::string& path);

// True for the characters that end a folder's name in a path: "/" and, on
// Windows, "\" as well (and the ":" of a drive, "C:name").
bool IsPathSeparator(char c);

// Where the last folder of path ends (the index of its separator), or npos
// when path is a bare name.
std::size_t LastSeparator(const std::string& path);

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
