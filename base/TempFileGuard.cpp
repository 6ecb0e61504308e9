#include "base/TempFileGuard.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace lorvik {

namespace {

constexpr std::size_t kMaxPath = 4096;

// A registered path. Slots are made on demand, one for each file that is
// registered at the same moment (several checks may run at once, each with
// its temporary file and its output file), and are reused but never freed,
// so that the signal handler can walk them at any time without a lock.
struct Slot {
    enum : int { kFree, kClaimed, kArmed };  // kClaimed: the path is being written
    std::atomic<int> nState{kClaimed};
    int nIndex = 0;
    char szPath[kMaxPath]{};
    Slot* pNext = nullptr;
};

std::atomic<Slot*> g_pSlots{nullptr};
std::atomic<int> g_nSlotCount{0};

// Files being made and registered right now, and whether a stop signal is
// being handled. Sequentially consistent on both sides: either the handler
// sees the open window and waits for it, or the window sees the handler and
// makes no file.
std::atomic<int> g_nOpenWindows{0};
std::atomic<bool> g_bStopping{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<Slot*>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the signal handler may only use lock-free atomics");

extern "C" void RemoveRegisteredAndDie(int nSignal) {
    g_bStopping.store(true);
    // The windows are on other threads (this one's stop signals are held
    // back while it has one open), and they end without waiting for us.
    while (g_nOpenWindows.load() != 0) {}
    for (Slot* pSlot = g_pSlots.load(); pSlot != nullptr; pSlot = pSlot->pNext) {
        if (pSlot->nState.load() == Slot::kArmed) ::unlink(pSlot->szPath);
    }
    ::signal(nSignal, SIG_DFL);
    ::raise(nSignal);
}

// A free slot taken over for this caller, or a new one put at the head of
// the list; either way in the claimed state.
Slot* ClaimSlot() {
    for (Slot* pSlot = g_pSlots.load(); pSlot != nullptr; pSlot = pSlot->pNext) {
        int nExpected = Slot::kFree;
        if (pSlot->nState.compare_exchange_strong(nExpected, Slot::kClaimed)) return pSlot;
    }
    Slot* pSlot = new Slot;
    pSlot->nIndex = g_nSlotCount.fetch_add(1);
    pSlot->pNext = g_pSlots.load();
    while (!g_pSlots.compare_exchange_weak(pSlot->pNext, pSlot)) {}
    return pSlot;
}

}  // namespace

int RemoveOnSignal(const std::string& strPath) {
    if (strPath.size() >= kMaxPath) return -1;
    Slot* pSlot = ClaimSlot();
    std::memcpy(pSlot->szPath, strPath.c_str(), strPath.size() + 1);
    pSlot->nState.store(Slot::kArmed);
    return pSlot->nIndex;
}

void ForgetOnSignal(int nSlot) {
    if (nSlot < 0) return;
    for (Slot* pSlot = g_pSlots.load(); pSlot != nullptr; pSlot = pSlot->pNext) {
        if (pSlot->nIndex == nSlot) {
            pSlot->nState.store(Slot::kFree);
            return;
        }
    }
}

CRegistrationWindow::CRegistrationWindow() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, &m_previousMask);
    g_nOpenWindows.fetch_add(1);
    if (g_bStopping.load()) {
        // Another thread is removing the files and ending the process.
        g_nOpenWindows.fetch_sub(1);
        for (;;) ::pause();
    }
}

CRegistrationWindow::~CRegistrationWindow() {
    g_nOpenWindows.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &m_previousMask, nullptr);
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
