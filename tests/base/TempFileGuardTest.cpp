// Files registered for removal on a stop signal, from many threads at once:
// the signal removes exactly the registered files, however many there are,
// and a released slot is taken again by the next file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <barrier>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/TempFileGuard.h"
#include "support/TempDir.h"

namespace lorvik::test {
namespace {

namespace fs = std::filesystem;

// In a child process: threadCount threads each make and register two files and
// release the second one's slot; once all are registered, the first thread
// makes one more file in a released slot, and then the stop signal comes.
void RegisterFromThreadsAndStop(const fs::path& dir, int threadCount) {
    InstallSignalCleanup();
    std::barrier registered(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            const std::string kept = (dir / ("kept" + std::to_string(i))).string();
            const std::string removed = (dir / ("SBU" + std::to_string(i))).string();
            std::ofstream(kept) << "x";
            std::ofstream(removed) << "x";
            const int keptNumber = RemoveOnSignal(kept);
            RemoveOnSignal(removed);
            ForgetOnSignal(keptNumber);
            registered.arrive_and_wait();
            if (i == 0) {
                const std::string late = (dir / "SBUlate").string();
                std::ofstream(late) << "x";
                RemoveOnSignal(late);
                ::raise(SIGTERM);
            }
            registered.arrive_and_wait();  // never passed: the signal ends the process first
        });
    }
    for (std::thread& thread : threads) thread.join();
}

TEST(TempFileGuard, StopSignalRemovesEveryRegisteredFileOfEveryThread) {
    for (const int threadCount : {1, 12, 40}) {
        SCOPED_TRACE(threadCount);
        const TempDir dir;
        const pid_t pid = ::fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            RegisterFromThreadsAndStop(dir.Path(), threadCount);
            ::_exit(0);  // reached only if the signal did not end the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGTERM);

        int keptNumber = 0;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.rfind("kept", 0), 0u) << name << " was registered and is still there";
            ++keptNumber;
        }
        EXPECT_EQ(keptNumber, threadCount) << "a released file was removed";
    }
}

TEST(TempFileGuard, StopSignalWaitsForAFileBeingMadeOnAnotherThread) {
    const TempDir dir;
    const std::string path = dir / "SBUmaking";
    const pid_t pid = ::fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        InstallSignalCleanup();
        std::barrier made(2);
        std::thread maker([&] {
            const RegistrationWindow window;
            std::ofstream(path) << "x";
            made.arrive_and_wait();
            // The signal is being handled on the other thread by now.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            RemoveOnSignal(path);
        });
        made.arrive_and_wait();
        ::raise(SIGTERM);
        maker.join();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_FALSE(fs::exists(path)) << "the file made during the signal was left behind";
}

}  // namespace
}  // namespace lorvik::test
