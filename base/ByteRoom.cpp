/*
 * Hands out byte buffers either from the heap or from whole pages mapped together with one extra
 * inaccessible page. A process-wide atomic switch, read as a room is constructed, picks between
 * the two, while AgainstGuardPage goes to the pages whatever the switch says. The deleter of a
 * room records how its memory was obtained, so flipping the switch later does not disturb the
 * release of rooms already made.
 */
#include "base/ByteRoom.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#define LORVIK_GUARD_PAGES_AVAILABLE 1
#elif defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#define LORVIK_GUARD_PAGES_AVAILABLE 1
#else
#define LORVIK_GUARD_PAGES_AVAILABLE 0
#endif

namespace lorvik {

namespace {

// The environment is read once, on the first call; after that only SetGuardPages changes the
// value. Any text other than exactly "1" leaves it off.
std::atomic<bool>& GuardSetting() {
    static std::atomic<bool> on = [] {
        const char* value = std::getenv("LORVIK_GUARD_PAGES");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return on;
}

}  // namespace

namespace {

// Pages the system maps apart, one of which can be made inaccessible: a
// read of it ends the process at once.
#if LORVIK_GUARD_PAGES_AVAILABLE && defined(_WIN32)
std::size_t PageSize() {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwPageSize;
}
void* MapPages(std::size_t bytes) { return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }
bool MakeInaccessible(void* page, std::size_t bytes) {
    DWORD before = 0;
    return VirtualProtect(page, bytes, PAGE_NOACCESS, &before) != 0;
}
// MEM_RELEASE takes the base address of the reservation and a size of 0, hence the unused length.
void UnmapPages(void* mapping, std::size_t /*bytes*/) { VirtualFree(mapping, 0, MEM_RELEASE); }
#elif LORVIK_GUARD_PAGES_AVAILABLE
std::size_t PageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }
void* MapPages(std::size_t bytes) {
    void* mapping = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // MAP_FAILED is not null, so it is translated to give callers one failure value on both
    // systems.
    return mapping == MAP_FAILED ? nullptr : mapping;
}
bool MakeInaccessible(void* page, std::size_t bytes) { return ::mprotect(page, bytes, PROT_NONE) == 0; }
void UnmapPages(void* mapping, std::size_t bytes) { ::munmap(mapping, bytes); }
#endif

}  // namespace

bool GuardPagesAvailable() { return LORVIK_GUARD_PAGES_AVAILABLE != 0; }
bool GuardPagesOn() { return GuardSetting().load(std::memory_order_relaxed); }
void SetGuardPages(bool on) { GuardSetting().store(on, std::memory_order_relaxed); }

void detail::RoomRelease::operator()(char* bytes) const {
#if LORVIK_GUARD_PAGES_AVAILABLE
    // The bytes usually start inside the mapping, so the unmapping goes by the stored base and
    // length, not by the pointer passed in.
    if (mapped != 0) {
        UnmapPages(mapping, mapped);
        return;
    }
#endif
    delete[] bytes;
}

ByteRoom::ByteRoom(std::size_t byteCount) {
    if (GuardPagesOn() && GuardPagesAvailable()) {
        *this = AgainstGuardPage(byteCount);
        return;
    }
    m_bytes = std::unique_ptr<char[], detail::RoomRelease>(new char[byteCount], detail::RoomRelease{});
    m_size = byteCount;
}

ByteRoom ByteRoom::Cleared(std::size_t byteCount) {
    ByteRoom room(byteCount);
    if (byteCount > 0) std::memset(room.data(), 0, byteCount);
    return room;
}

ByteRoom ByteRoom::AgainstGuardPage(std::size_t byteCount, GuardAt edge) {
    ByteRoom room;
#if LORVIK_GUARD_PAGES_AVAILABLE
    // The room's pages and one more, which is made inaccessible.
    const std::size_t page = PageSize();
    // Rounded up: with 4096-byte pages, 5000 bytes take 2 pages, 12288 are mapped, the guard
    // starts at 8192 and the bytes at 3192.
    const std::size_t pages = (byteCount + page - 1) / page;
    const std::size_t mapped = (pages + 1) * page;
    void* mapping = MapPages(mapped);
    if (mapping == nullptr) throw std::bad_alloc();
    char* const first = static_cast<char*>(mapping);
    char* guard = first + pages * page;
    char* bytes = guard - byteCount;
    if (edge == GuardAt::Start) {
        guard = first;
        // Here the slack of the last page follows the bytes, so only reads before the start are
        // sure to hit the guard.
        bytes = first + page;
    }
    if (!MakeInaccessible(guard, page)) {
        // No room owns the mapping yet, so it is released by hand before the throw.
        UnmapPages(mapping, mapped);
        throw std::bad_alloc();
    }
    room.m_bytes = std::unique_ptr<char[], detail::RoomRelease>(bytes, detail::RoomRelease{first, mapped});
#else
    (void)edge;
    room.m_bytes = std::unique_ptr<char[], detail::RoomRelease>(new char[byteCount], detail::RoomRelease{});
#endif
    room.m_size = byteCount;
    return room;
}

}  // namespace lorvik
