// Runs a program as a child process with its output captured in files.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace lorvik::test {

// A file that cannot be opened gives an empty string, the same as an empty file. Binary mode keeps
// CR LF pairs as they are on disk.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state too, so this one test covers both the open
    // and the write.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A folder of its own for one test, removed with everything in it.
class CTempDir {
public:
    CTempDir() {
        const char* pszTmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp replaces the six X in place, so the string
        // holds the real folder name only after the call.
        std::string strTemplate = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/lorvik-check-test-XXXXXX";
        if (!::mkdtemp(strTemplate.data())) throw std::runtime_error("mkdtemp failed");
        m_path = strTemplate;
    }
    ~CTempDir() {
        // The error_code overload reports a failed removal instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    // Two copies would own the same folder, and the first one destroyed would remove it from under
    // the other.
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

struct ProcessResult {
    int nExit = -1;    // the exit status, -1 when ended by a signal
    int nSignal = 0;   // the signal that ended it
    std::string out;
    std::string err;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Starts program with args, standard input from /dev/null and standard
// output and error into the given files.
inline pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& outPath, const std::filesystem::path& errPath,
                   const Environment& env = {}) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // _exit ends the child without running exit handlers or flushing stdio buffers it copied
        // from the parent. 126 means a file could not be opened, 127 below that execv failed.
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Set after the fork, so the parent's environment is untouched; the child keeps the rest
        // of what it inherited.
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> raw;
        // The pointers lead into the strings of argv, which must stay unchanged until execv. It
        // also needs the closing null pointer.
        for (std::string& arg : argv) raw.push_back(arg.data());
        raw.push_back(nullptr);
        ::execv(program.c_str(), raw.data());
        ::_exit(127);
    }
    // Returns while the child may still be running; the caller passes the pid to Wait, which reaps
    // it.
    return pid;
}

inline ProcessResult Wait(pid_t pid, const std::filesystem::path& outPath, const std::filesystem::path& errPath) {
    int status = 0;
    // A signal can interrupt waitpid, so the call is repeated. The pid must be a child not yet
    // waited for.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    ProcessResult result;
    if (WIFEXITED(status)) result.nExit = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.nSignal = WTERMSIG(status);
    // Read only once the child has ended, so that all it wrote is there.
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

inline ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const Environment& env = {}) {
    // Lives until Wait has read both files into strings; the folder goes when this function
    // returns.
    const CTempDir capture;
    const pid_t pid = Spawn(program, args, capture / "out", capture / "err", env);
    return Wait(pid, capture / "out", capture / "err");
}

}  // namespace lorvik::test
