#include "base/TempFileGuard.h"

#include <atomic>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include "base/TextCodec.h"
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace lorvik {

namespace {

constexpr std::size_t kMaxPath = 4096;

// A registered path. Slots are made on demand, one for each file that is
// registered at the same moment (several checks may run at once, each with
// its temporary file and its output file), and are reused but never freed,
// so that the signal handler can walk them at any time without a lock.
struct Slot {
    enum : int { kFree, kClaimed, kArmed };  // kClaimed: the path is being written
    std::atomic<int> state{kClaimed};
    int index = 0;
    char path[kMaxPath]{};
    Slot* next = nullptr;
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

void RemoveArmed() {
    for (Slot* slotPtr = g_pSlots.load(); slotPtr != nullptr; slotPtr = slotPtr->next) {
        if (slotPtr->state.load() != Slot::kArmed) continue;
#ifdef _WIN32
        // The handler runs on a thread of its own here and may allocate.
        const std::u16string wide = Utf8ToUtf16(slotPtr->path);
        ::DeleteFileW(reinterpret_cast<const wchar_t*>(wide.c_str()));
#else
        ::unlink(slotPtr->path);
#endif
    }
}

void StopAndRemove() {
    g_bStopping.store(true);
    // The windows are on other threads (on POSIX systems this one's stop
    // signals are held back while it has one open; on Windows the handler
    // has a thread of its own), and they end without waiting for us.
    while (g_nOpenWindows.load() != 0) {}
    RemoveArmed();
}

#ifdef _WIN32
BOOL WINAPI RemoveRegisteredOnStop(DWORD /*event*/) {
    StopAndRemove();
    return FALSE;  // the system's own handler ends the process
}
#else
extern "C" void RemoveRegisteredAndDie(int signal) {
    StopAndRemove();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}
#endif

// A free slot taken over for this caller, or a new one put at the head of
// the list; either way in the claimed state.
Slot* ClaimSlot() {
    for (Slot* slotPtr = g_pSlots.load(); slotPtr != nullptr; slotPtr = slotPtr->next) {
        int expected = Slot::kFree;
        if (slotPtr->state.compare_exchange_strong(expected, Slot::kClaimed)) return slotPtr;
    }
    Slot* slotPtr = new Slot;
    slotPtr->index = g_nSlotCount.fetch_add(1);
    slotPtr->next = g_pSlots.load();
    while (!g_pSlots.compare_exchange_weak(slotPtr->next, slotPtr)) {}
    return slotPtr;
}

}  // namespace

int RemoveOnSignal(const std::string& path) {
    if (path.size() >= kMaxPath) return -1;
    Slot* slotPtr = ClaimSlot();
    std::memcpy(slotPtr->path, path.c_str(), path.size() + 1);
    slotPtr->state.store(Slot::kArmed);
    return slotPtr->index;
}

void ForgetOnSignal(int slot) {
    if (slot < 0) return;
    for (Slot* slotPtr = g_pSlots.load(); slotPtr != nullptr; slotPtr = slotPtr->next) {
        if (slotPtr->index == slot) {
            slotPtr->state.store(Slot::kFree);
            return;
        }
    }
}

void RemoveRegisteredFiles() { RemoveArmed(); }

#ifdef _WIN32

RegistrationWindow::RegistrationWindow() {
    g_nOpenWindows.fetch_add(1);
    if (g_bStopping.load()) {
        // The handler is removing the files; the process is ending.
        g_nOpenWindows.fetch_sub(1);
        for (;;) ::Sleep(INFINITE);
    }
}

RegistrationWindow::~RegistrationWindow() { g_nOpenWindows.fetch_sub(1); }

void InstallSignalCleanup() { ::SetConsoleCtrlHandler(RemoveRegisteredOnStop, TRUE); }

#else

RegistrationWindow::RegistrationWindow() {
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

RegistrationWindow::~RegistrationWindow() {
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

#endif

}  // namespace lorvik
