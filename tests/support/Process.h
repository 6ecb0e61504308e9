// Runs a built program as a separate process, for end-to-end tests.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace lorvik::test {

struct ProcessResult {
    int nExitStatus = -1;  // the exit status, or -1 when a signal ended it
    std::string strStderr;
};

// Builds the environment of the child: this process's, with changes.
inline std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& changes) {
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

// Runs program with args, standard input from /dev/null, standard error
// captured.
inline ProcessResult RunProcess(const std::string& program, std::vector<std::string> args,
                                const std::map<std::string, std::string>& envChanges = {}) {
    int errPipe[2];
    if (::pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    args.insert(args.begin(), program);
    std::vector<char*> argv = CStrings(args);
    std::vector<std::string> env = EnvironmentWith(envChanges);
    std::vector<char*> envp = CStrings(env);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(errPipe[1]);
    if (rc != 0) {
        ::close(errPipe[0]);
        throw std::runtime_error("cannot start " + program);
    }
    ProcessResult result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(errPipe[0], buffer, sizeof buffer)) > 0) result.strStderr.append(buffer, static_cast<std::size_t>(n));
    ::close(errPipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.nExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A program on a pseudo-terminal: what it writes can be waited for, and
// answers typed.
class CTerminalProcess {
public:
    CTerminalProcess(const std::string& program, std::vector<std::string> args,
                     const std::map<std::string, std::string>& envChanges = {}) {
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
    ~CTerminalProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_master);
    }
    CTerminalProcess(const CTerminalProcess&) = delete;
    CTerminalProcess& operator=(const CTerminalProcess&) = delete;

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

private:
    pid_t m_pid = -1;
    int m_master = -1;
    std::string m_output;
};

}  // namespace lorvik::test
