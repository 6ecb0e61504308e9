/*
 * Keeps a fixed table of paths that a signal handler unlinks before the signal ends the process.
 * Registering fills a free slot, releasing clears only its flag, and the handler looks at flagged
 * slots alone.
 */
#include "input/TempFileGuard.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace lorvik {

namespace {

constexpr int kSlots = 4;
constexpr std::size_t kMaxPath = 4096;

struct Slot {
    std::atomic<bool> bUsed{false};
    char szPath[kMaxPath]{};
};

Slot g_slots[kSlots];

// The raised signal stays blocked while this handler runs, so it takes effect on return, with the
// default action restored.
extern "C" void RemoveRegisteredAndDie(int nSignal) {
    for (Slot& slot : g_slots) {
        if (slot.bUsed.load()) ::unlink(slot.szPath);
    }
    ::signal(nSignal, SIG_DFL);
    ::raise(nSignal);
}

}  // namespace

int RemoveOnSignal(const std::string& strPath) {
    if (strPath.size() >= kMaxPath) return -1;
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = g_slots[i];
        if (slot.bUsed.load()) continue;
        std::memcpy(slot.szPath, strPath.c_str(), strPath.size() + 1);
        // Set only after the whole path is copied, so the handler cannot unlink a half-written
        // name.
        slot.bUsed.store(true);
        return i;
    }
    return -1;
}

void ForgetOnSignal(int nSlot) {
    if (nSlot >= 0 && nSlot < kSlots) g_slots[nSlot].bUsed.store(false);
}

void InstallSignalCleanup() {
    struct sigaction action {};
    action.sa_handler = RemoveRegisteredAndDie;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace lorvik
