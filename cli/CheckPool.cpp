/*
 * Runs one check per path on worker threads while the calling thread hands the reports on in list
 * order. Workers draw indexes from a shared counter and park each report in its own slot; the
 * caller waits for the slots in turn, empties them and calls emit outside the lock. One mutex
 * guards the slots and the index waited for.
 */
#include "cli/CheckPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace lorvik::cli {

void CheckInOrder(const std::vector<std::string>& paths, int jobs,
                  const std::function<FileReport(const std::string&)>& check,
                  const std::function<bool(const FileReport&)>& emit) {
    const std::size_t files = paths.size();
    std::vector<std::optional<FileReport>> done(files);
    std::mutex mutex;
    std::condition_variable ready;
    std::size_t wanted = 0;  // the report emitted next, guarded by mutex
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};

    auto work = [&] {
        for (;;) {
            if (stop.load()) return;
            const std::size_t i = next.fetch_add(1);
            // The counter may run past the end: a worker that draws an index of files or more has
            // nothing left to do.
            if (i >= files) return;
            FileReport report = check(paths[i]);
            bool isWanted = false;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                done[i] = std::move(report);
                // Compared under the lock that stored the report. If the caller reaches i only
                // later, it finds the slot filled before it would sleep, so no wake-up is lost.
                isWanted = i == wanted;
            }
            // Only the report emitted next wakes the emitting thread.
            if (isWanted) ready.notify_one();
        }
    };

    // 8 jobs for 3 files give 3 threads; 0 jobs count as 1.
    const std::size_t threadCount =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), 1, std::max<std::size_t>(files, 1));
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (std::size_t t = 0; t < threadCount; ++t) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the system gives no more threads: go on with those there are
        }
    }
    if (threads.empty()) work();  // none at all: check everything here, then emit

    for (std::size_t i = 0; i < files; ++i) {
        FileReport report;
        {
            std::unique_lock<std::mutex> lock(mutex);
            wanted = i;
            ready.wait(lock, [&] { return done[i].has_value(); });
            report = std::move(*done[i]);
            done[i].reset();
        }
        if (!emit(report)) {
            stop.store(true);
            break;
        }
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace lorvik::cli
