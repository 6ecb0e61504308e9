// Runs a built program as a separate process, for end-to-end tests: to its
// end with what it wrote captured, started and signalled while it runs, or
// on a pseudo-terminal where answers are typed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace lorvik::test {

struct ProcessResult {
    int exit = -1;   // the exit status, -1 when a signal ended it
    int signal = 0;  // the signal that ended it
    std::string out;
    std::string err;
};

// Changes to this process's environment for a child: name and new value.
using Environment = std::map<std::string, std::string>;

// The environment of the child: this process's, with the changes.
inline std::vector<std::string> EnvironmentWith(const Environment& changes) {
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) {
        const std::string entry(*p);
        const std::string name = entry.substr(0, entry.find('='));
        if (!changes.count(name)) env.push_back(entry);
    }
    for (const auto& [name, value] : changes) env.push_back(name + "=" + value);
    return env;
}

inline std::vector<char*> CStrings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A started program with standard input from /dev/null and standard output
// and error captured in files; standard error may go to a descriptor of the
// test's instead (a broken pipe, say), and is then not captured. Killed when
// it is still running at the end.
class ChildProcess {
public:
    ChildProcess(const std::string& program, std::vector<std::string> args, const Environment& envChanges = {},
                  std::optional<int> errFd = std::nullopt)
        : m_outPath(m_capture / "out"), m_errPath(m_capture / "err") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errFd) {
            posix_spawn_file_actions_adddup2(&actions, *errFd, STDERR_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        }
        args.insert(args.begin(), program);
        std::vector<char*> argv = CStrings(args);
        std::vector<std::string> env = EnvironmentWith(envChanges);
        std::vector<char*> envp = CStrings(env);
        const int rc = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) throw std::runtime_error("cannot start " + program);
    }
    ~ChildProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    bool Running() {
        if (m_pid <= 0) return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == 0) return true;
        m_status = status;
        m_pid = -1;
        return false;
    }
    void Signal(int signal) {
        if (m_pid > 0) ::kill(m_pid, signal);
    }
    // Waits for the end and reads what the program wrote.
    ProcessResult Wait() {
        while (m_pid > 0 && ::waitpid(m_pid, &m_status, 0) < 0) {
        }
        m_pid = -1;
        ProcessResult result;
        if (WIFEXITED(m_status)) result.exit = WEXITSTATUS(m_status);
        if (WIFSIGNALED(m_status)) result.signal = WTERMSIG(m_status);
        result.out = ReadFile(m_outPath);
        result.err = ReadFile(m_errPath);
        return result;
    }

private:
    TempDir m_capture;
    std::string m_outPath;
    std::string m_errPath;
    pid_t m_pid = -1;
    int m_status = 0;
};

// Runs program with args to its end.
inline ProcessResult RunProgram(const std::string& program, std::vector<std::string> args,
                                const Environment& envChanges = {}) {
    return ChildProcess(program, std::move(args), envChanges).Wait();
}

// A program on a pseudo-terminal: what it writes can be waited for, and
// answers typed.
class TerminalProcess {
public:
    TerminalProcess(const std::string& program, std::vector<std::string> args, const Environment& envChanges = {}) {
        args.insert(args.begin(), program);
        std::vector<char*> argv = CStrings(args);
        std::vector<std::string> env = EnvironmentWith(envChanges);
        std::vector<char*> envp = CStrings(env);
        m_pid = ::forkpty(&m_master, nullptr, nullptr, nullptr);
        if (m_pid < 0) throw std::runtime_error("forkpty failed");
        if (m_pid == 0) {
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~TerminalProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_master);
    }
    TerminalProcess(const TerminalProcess&) = delete;
    TerminalProcess& operator=(const TerminalProcess&) = delete;

    // Reads until text appeared in the output (true) or 10 seconds passed.
    bool WaitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_output.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd pfd{m_master, POLLIN, 0};
            if (::poll(&pfd, 1, 100) <= 0) continue;
            char buffer[1024];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0) return m_output.find(text) != std::string::npos;
            m_output.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    void Type(const std::string& text) {
        if (::write(m_master, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            throw std::runtime_error("cannot type on the terminal");
        }
    }
    int Wait() {
        WaitFor("\x04never");  // drain what is left until the program has gone
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Output() const { return m_output; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_master = -1;
    std::string m_output;
};

}  // namespace lorvik::test
