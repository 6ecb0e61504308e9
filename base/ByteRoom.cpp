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
    static std::atomic<bool> on = [] {
        const char* value = std::getenv("LORVIK_GUARD_PAGES");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return on;
}

}  // namespace

bool GuardPagesAvailable() { return LORVIK_GUARD_PAGES_AVAILABLE != 0; }
bool GuardPagesOn() { return GuardSetting().load(std::memory_order_relaxed); }
void SetGuardPages(bool on) { GuardSetting().store(on, std::memory_order_relaxed); }

void detail::RoomRelease::operator()(char* bytes) const {
#if LORVIK_GUARD_PAGES_AVAILABLE
    if (mapped != 0) {
        ::munmap(mapping, mapped);
        return;
    }
#endif
    delete[] bytes;
}

ByteRoom::ByteRoom(std::size_t sizeValue) {
    if (GuardPagesOn() && GuardPagesAvailable()) {
        *this = AgainstGuardPage(sizeValue);
        return;
    }
    m_bytes = std::unique_ptr<char[], detail::RoomRelease>(new char[sizeValue], detail::RoomRelease{});
    m_size = sizeValue;
}

ByteRoom ByteRoom::Cleared(std::size_t sizeValue) {
    ByteRoom room(sizeValue);
    if (sizeValue > 0) std::memset(room.data(), 0, sizeValue);
    return room;
}

ByteRoom ByteRoom::AgainstGuardPage(std::size_t sizeValue, GuardAt edge) {
    ByteRoom room;
#if LORVIK_GUARD_PAGES_AVAILABLE
    // The room's pages and one more, which is made inaccessible.
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t pages = (sizeValue + page - 1) / page;
    const std::size_t mapped = (pages + 1) * page;
    void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    char* const first = static_cast<char*>(mapping);
    char* guard = first + pages * page;
    char* bytes = guard - sizeValue;
    if (edge == GuardAt::Start) {
        guard = first;
        bytes = first + page;
    }
    if (::mprotect(guard, page, PROT_NONE) != 0) {
        ::munmap(mapping, mapped);
        throw std::bad_alloc();
    }
    room.m_bytes = std::unique_ptr<char[], detail::RoomRelease>(bytes, detail::RoomRelease{first, mapped});
#else
    (void)edge;
    room.m_bytes = std::unique_ptr<char[], detail::RoomRelease>(new char[sizeValue], detail::RoomRelease{});
#endif
    room.m_size = sizeValue;
    return room;
}

}  // namespace lorvik
