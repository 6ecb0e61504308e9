#include "base/ByteRoom.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#define LORVIK_GUARD_PAGES_AVAILABLE 1
#else
#define LORVIK_GUARD_PAGES_AVAILABLE 0
#endif

namespace lorvik {

namespace {

std::atomic<bool>& GuardSetting() {
    static std::atomic<bool> bOn = [] {
        const char* pValue = std::getenv("LORVIK_GUARD_PAGES");
        return pValue != nullptr && std::strcmp(pValue, "1") == 0;
    }();
    return bOn;
}

}  // namespace

bool GuardPagesAvailable() { return LORVIK_GUARD_PAGES_AVAILABLE != 0; }
bool GuardPagesOn() { return GuardSetting().load(std::memory_order_relaxed); }
void SetGuardPages(bool bOn) { GuardSetting().store(bOn, std::memory_order_relaxed); }

void detail::RoomRelease::operator()(char* pBytes) const {
#if LORVIK_GUARD_PAGES_AVAILABLE
    if (nMapped != 0) {
        ::munmap(pMapping, nMapped);
        return;
    }
#endif
    delete[] pBytes;
}

ByteRoom::ByteRoom(std::size_t nSize) {
    if (GuardPagesOn() && GuardPagesAvailable()) {
        *this = AgainstGuardPage(nSize);
        return;
    }
    m_pBytes = std::unique_ptr<char[], detail::RoomRelease>(new char[nSize], detail::RoomRelease{});
    m_nSize = nSize;
}

ByteRoom ByteRoom::Cleared(std::size_t nSize) {
    ByteRoom room(nSize);
    if (nSize > 0) std::memset(room.data(), 0, nSize);
    return room;
}

ByteRoom ByteRoom::AgainstGuardPage(std::size_t nSize, GuardAt edge) {
    ByteRoom room;
#if LORVIK_GUARD_PAGES_AVAILABLE
    // The room's pages and one more, which is made inaccessible.
    const auto nPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t nPages = (nSize + nPage - 1) / nPage;
    const std::size_t nMapped = (nPages + 1) * nPage;
    void* pMapping = ::mmap(nullptr, nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMapping == MAP_FAILED) throw std::bad_alloc();
    char* const pFirst = static_cast<char*>(pMapping);
    char* pGuard = pFirst + nPages * nPage;
    char* pBytes = pGuard - nSize;
    if (edge == GuardAt::Start) {
        pGuard = pFirst;
        pBytes = pFirst + nPage;
    }
    if (::mprotect(pGuard, nPage, PROT_NONE) != 0) {
        ::munmap(pMapping, nMapped);
        throw std::bad_alloc();
    }
    room.m_pBytes = std::unique_ptr<char[], detail::RoomRelease>(pBytes, detail::RoomRelease{pFirst, nMapped});
#else
    (void)edge;
    room.m_pBytes = std::unique_ptr<char[], detail::RoomRelease>(new char[nSize], detail::RoomRelease{});
#endif
    room.m_nSize = nSize;
    return room;
}

}  // namespace lorvik
