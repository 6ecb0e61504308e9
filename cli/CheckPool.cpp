#include "cli/CheckPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace lorvik::cli {

void CheckInOrder(const std::vector<std::string>& paths, int nJobs,
                  const std::function<FileReport(const std::string&)>& check,
                  const std::function<bool(const FileReport&)>& emit) {
    const std::size_t nFiles = paths.size();
    std::vector<std::optional<FileReport>> done(nFiles);
    std::mutex mutex;
    std::condition_variable ready;
    std::size_t nWanted = 0;  // the report emitted next, guarded by mutex
    std::atomic<std::size_t> nNext{0};
    std::atomic<bool> bStop{false};

    auto work = [&] {
        for (;;) {
            if (bStop.load()) return;
            const std::size_t i = nNext.fetch_add(1);
            if (i >= nFiles) return;
            FileReport report = check(paths[i]);
            bool bWanted = false;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                done[i] = std::move(report);
                bWanted = i == nWanted;
            }
            // Only the report emitted next wakes the emitting thread.
            if (bWanted) ready.notify_one();
        }
    };

    const std::size_t nThreads =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(nJobs, 1)), 1, std::max<std::size_t>(nFiles, 1));
    std::vector<std::thread> threads;
    threads.reserve(nThreads);
    for (std::size_t t = 0; t < nThreads; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the system gives no more threads: go on with those there are
        }
    }
    if (threads.empty()) work();  // none at all: check everything here, then emit

    for (std::size_t i = 0; i < nFiles; ++i) {
        FileReport report;
        {
            std::unique_lock<std::mutex> lock(mutex);
            nWanted = i;
            ready.wait(lock, [&] { return done[i].has_value(); });
            report = std::move(*done[i]);
            done[i].reset();
        }
        if (!emit(report)) {
            bStop.store(true);
            break;
        }
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace lorvik::cli
