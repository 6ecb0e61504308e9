// A stand-in for the system calls that makes chosen calls fail and counts
// every call, so that a test can drive an error path of the input or the
// output in process. Calls that are not chosen go to the real system.
//
// A fault is chosen by the kind of call and a piece of the path of the file
// it concerns ("/SBU" for the temporary file, a volume's name, ...); calls
// on a descriptor are matched by the path it was opened with. Safe to call
// from several threads at once (the check may run on a second thread).
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/SystemCalls.h"

namespace lorvik::test {

enum class Call { Open, MakeTemp, Read, ReadAt, Write, Stat, Close, Unlink };

inline const char* NameOf(Call call) {
    switch (call) {
    case Call::Open: return "open";
    case Call::MakeTemp: return "mkostemp";
    case Call::Read: return "read";
    case Call::ReadAt: return "pread";
    case Call::Write: return "write";
    case Call::Stat: return "fstat";
    case Call::Close: return "close";
    case Call::Unlink: return "unlink";
    }
    return "?";
}

struct CallFault {
    Call call;
    std::string pathPart;  // the call fails only on a file whose path holds this; "" for any file
    int errnoCode;            // with Write, 0 means the write takes no byte (and sets no errno)
    int passFirst = 0;    // matching calls that go through before the failures start
    int times = -1;       // how many matching calls fail; -1: every one from then on
    // Write only: at most this many bytes are taken by a call that goes
    // through (0: no limit), as a write to a nearly full disk or a pipe does.
    std::size_t shortWrite = 0;
};

class FailingCalls : public SystemCalls {
public:
    void Add(CallFault fault) {
        const std::lock_guard lock(m_mutex);
        m_faults.push_back({std::move(fault), 0, 0});
    }

    // How many calls of a kind were made on files whose path holds pathPart
    // (descriptors not known here count as any file's).
    int Count(Call call, const std::string& pathPart = {}) const {
        const std::lock_guard lock(m_mutex);
        int n = 0;
        for (const Made& made : m_made) n += made.call == call && made.path.find(pathPart) != std::string::npos;
        return n;
    }
    // How many calls were made to fail.
    int Failed() const {
        const std::lock_guard lock(m_mutex);
        int n = 0;
        for (const Armed& armed : m_faults) n += armed.failed;
        return n;
    }
    // Closes of one descriptor number.
    int ClosesOf(int fd) const {
        const std::lock_guard lock(m_mutex);
        int n = 0;
        for (const Made& made : m_made) n += made.call == Call::Close && made.fd == fd;
        return n;
    }

    int Open(const char* path, int flags, mode_t mode) override {
        if (int e = Fault(Call::Open, path)) return Fail(e);
        const int fd = SystemCalls::Open(path, flags, mode);
        if (fd >= 0) Remember(fd, path);
        return fd;
    }
    int MakeTemp(char* nameTemplate, int flags) override {
        if (int e = Fault(Call::MakeTemp, nameTemplate)) return Fail(e);
        const int fd = SystemCalls::MakeTemp(nameTemplate, flags);
        if (fd >= 0) Remember(fd, nameTemplate);
        return fd;
    }
    ssize_t Read(int fd, void* buffer, std::size_t byteCount) override {
        if (int e = Fault(Call::Read, PathOf(fd), fd)) return Fail(e);
        return SystemCalls::Read(fd, buffer, byteCount);
    }
    ssize_t ReadAt(int fd, void* buffer, std::size_t byteCount, std::int64_t offset) override {
        if (int e = Fault(Call::ReadAt, PathOf(fd), fd)) return Fail(e);
        return SystemCalls::ReadAt(fd, buffer, byteCount, offset);
    }
    ssize_t Write(int fd, const void* data, std::size_t byteCount) override {
        std::size_t limit = 0;
        const int e = Fault(Call::Write, PathOf(fd), fd, &limit);
        if (e == kTakesNothing) return 0;
        if (e != 0) return Fail(e);
        return SystemCalls::Write(fd, data, limit != 0 && limit < byteCount ? limit : byteCount);
    }
    int Stat(int fd, struct stat* statPtr) override {
        if (int e = Fault(Call::Stat, PathOf(fd), fd)) return Fail(e);
        return SystemCalls::Stat(fd, statPtr);
    }
    // A close that fails still releases the descriptor, as on Linux.
    int Close(int fd) override {
        const std::string path = PathOf(fd);
        const int e = Fault(Call::Close, path, fd);
        {
            const std::lock_guard lock(m_mutex);
            m_paths.erase(fd);
        }
        const int result = SystemCalls::Close(fd);
        if (e != 0) return Fail(e);
        return result;
    }
    int Unlink(const char* path) override {
        if (int e = Fault(Call::Unlink, path)) return Fail(e);
        return SystemCalls::Unlink(path);
    }

private:
    static constexpr int kTakesNothing = -1;

    struct Armed {
        CallFault fault;
        int seen;
        int failed;
    };
    struct Made {
        Call call;
        std::string path;
        int fd;
    };

    static int Fail(int errnoCode) {
        errno = errnoCode;
        return -1;
    }

    // Records the call; the errno it is to fail with (kTakesNothing for a
    // write that takes nothing), or 0 when it goes through.
    int Fault(Call call, const std::string& path, int fd = -1, std::size_t* shortWritePtr = nullptr) {
        const std::lock_guard lock(m_mutex);
        m_made.push_back({call, path, fd});
        for (Armed& armed : m_faults) {
            const CallFault& fault = armed.fault;
            if (fault.call != call || path.find(fault.pathPart) == std::string::npos) continue;
            if (fault.shortWrite != 0) {
                if (shortWritePtr) *shortWritePtr = fault.shortWrite;
                continue;
            }
            if (armed.seen++ < fault.passFirst) continue;
            if (fault.times >= 0 && armed.failed >= fault.times) continue;
            ++armed.failed;
            return fault.errnoCode == 0 ? kTakesNothing : fault.errnoCode;
        }
        return 0;
    }

    void Remember(int fd, const char* path) {
        const std::lock_guard lock(m_mutex);
        m_paths[fd] = path;
    }
    std::string PathOf(int fd) const {
        const std::lock_guard lock(m_mutex);
        const auto it = m_paths.find(fd);
        return it == m_paths.end() ? std::string() : it->second;
    }

    mutable std::mutex m_mutex;
    std::vector<Armed> m_faults;
    std::vector<Made> m_made;
    std::map<int, std::string> m_paths;  // open descriptors and the paths they were opened with
};

}  // namespace lorvik::test
