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
    int nErrno;            // with Write, 0 means the write takes no byte (and sets no errno)
    int nPassFirst = 0;    // matching calls that go through before the failures start
    int nTimes = -1;       // how many matching calls fail; -1: every one from then on
    // Write only: at most this many bytes are taken by a call that goes
    // through (0: no limit), as a write to a nearly full disk or a pipe does.
    std::size_t nShortWrite = 0;
};

class CFailingCalls : public SystemCalls {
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
        for (const Armed& armed : m_faults) n += armed.nFailed;
        return n;
    }
    // Closes of one descriptor number.
    int ClosesOf(int fd) const {
        const std::lock_guard lock(m_mutex);
        int n = 0;
        for (const Made& made : m_made) n += made.call == Call::Close && made.fd == fd;
        return n;
    }

    int Open(const char* pszPath, int nFlags, mode_t mode) override {
        if (int e = Fault(Call::Open, pszPath)) return Fail(e);
        const int fd = SystemCalls::Open(pszPath, nFlags, mode);
        if (fd >= 0) Remember(fd, pszPath);
        return fd;
    }
    int MakeTemp(char* pszTemplate, int nFlags) override {
        if (int e = Fault(Call::MakeTemp, pszTemplate)) return Fail(e);
        const int fd = SystemCalls::MakeTemp(pszTemplate, nFlags);
        if (fd >= 0) Remember(fd, pszTemplate);
        return fd;
    }
    ssize_t Read(int fd, void* pBuffer, std::size_t nSize) override {
        if (int e = Fault(Call::Read, PathOf(fd), fd)) return Fail(e);
        return SystemCalls::Read(fd, pBuffer, nSize);
    }
    ssize_t ReadAt(int fd, void* pBuffer, std::size_t nSize, off_t nOffset) override {
        if (int e = Fault(Call::ReadAt, PathOf(fd), fd)) return Fail(e);
        return SystemCalls::ReadAt(fd, pBuffer, nSize, nOffset);
    }
    ssize_t Write(int fd, const void* pData, std::size_t nSize) override {
        std::size_t nLimit = 0;
        const int e = Fault(Call::Write, PathOf(fd), fd, &nLimit);
        if (e == kTakesNothing) return 0;
        if (e != 0) return Fail(e);
        return SystemCalls::Write(fd, pData, nLimit != 0 && nLimit < nSize ? nLimit : nSize);
    }
    int Stat(int fd, struct stat* pStat) override {
        if (int e = Fault(Call::Stat, PathOf(fd), fd)) return Fail(e);
        return SystemCalls::Stat(fd, pStat);
    }
    // A close that fails still releases the descriptor, as on Linux.
    int Close(int fd) override {
        const std::string path = PathOf(fd);
        const int e = Fault(Call::Close, path, fd);
        {
            const std::lock_guard lock(m_mutex);
            m_paths.erase(fd);
        }
        const int nResult = SystemCalls::Close(fd);
        if (e != 0) return Fail(e);
        return nResult;
    }
    int Unlink(const char* pszPath) override {
        if (int e = Fault(Call::Unlink, pszPath)) return Fail(e);
        return SystemCalls::Unlink(pszPath);
    }

private:
    static constexpr int kTakesNothing = -1;

    struct Armed {
        CallFault fault;
        int nSeen;
        int nFailed;
    };
    struct Made {
        Call call;
        std::string path;
        int fd;
    };

    static int Fail(int nErrno) {
        errno = nErrno;
        return -1;
    }

    // Records the call; the errno it is to fail with (kTakesNothing for a
    // write that takes nothing), or 0 when it goes through.
    int Fault(Call call, const std::string& path, int fd = -1, std::size_t* pShortWrite = nullptr) {
        const std::lock_guard lock(m_mutex);
        m_made.push_back({call, path, fd});
        for (Armed& armed : m_faults) {
            const CallFault& fault = armed.fault;
            if (fault.call != call || path.find(fault.pathPart) == std::string::npos) continue;
            if (fault.nShortWrite != 0) {
                if (pShortWrite) *pShortWrite = fault.nShortWrite;
                continue;
            }
            if (armed.nSeen++ < fault.nPassFirst) continue;
            if (fault.nTimes >= 0 && armed.nFailed >= fault.nTimes) continue;
            ++armed.nFailed;
            return fault.nErrno == 0 ? kTakesNothing : fault.nErrno;
        }
        return 0;
    }

    void Remember(int fd, const char* pszPath) {
        const std::lock_guard lock(m_mutex);
        m_paths[fd] = pszPath;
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
