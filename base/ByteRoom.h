// Room for bytes of the data: the data sources' windows and blocks, and the
// current line's room. The fast path reads such bytes whole vectors at a
// time, and every read stays within the room: a chunk's bytes, or the 64
// bytes a padded view promises (PaddedView::kReadable).
//
// What holds that is a guard page. With guard pages on, every room is placed
// so that its last byte is the last of a readable page and the page after it
// is inaccessible: a read past the end stops the program at once, where a
// read into the heap would pass unseen (AddressSanitizer does not see
// gathers, nor a stray load that lands in mapped memory). The tests turn them
// on (ScopedGuardPages); LORVIK_GUARD_PAGES=1 turns them on for a whole
// program, which tests/release/ runs that way. Without them a room is plain
// memory from the heap.
#pragma once

#include <cstddef>
#include <memory>

namespace lorvik {

namespace detail {
// A room mapped with its guard page is unmapped whole; one from the heap
// (mapped 0) is deleted.
struct RoomRelease {
    char* mapping = nullptr;
    std::size_t mapped = 0;
    void operator()(char* bytes) const;
};
}  // namespace detail

class ByteRoom {
public:
    // Where an inaccessible page lies, next to the room's bytes.
    enum class GuardAt { End, Start };

    ByteRoom() = default;
    // byteCount bytes, uncleared; against a guard page when they are on.
    explicit ByteRoom(std::size_t byteCount);
    // byteCount bytes, all 0.
    static ByteRoom Cleared(std::size_t byteCount);
    // byteCount bytes against an inaccessible page at either edge, guard pages on
    // or not; where the system has no such pages, plain memory.
    static ByteRoom AgainstGuardPage(std::size_t byteCount, GuardAt edge = GuardAt::End);

    char* data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }

private:
    std::unique_ptr<char[], detail::RoomRelease> m_bytes;
    std::size_t m_size = 0;
};

// Whether this system can place rooms against inaccessible pages.
bool GuardPagesAvailable();
// Whether rooms made from now on are placed against a guard page; the
// start value is LORVIK_GUARD_PAGES=1.
bool GuardPagesOn();
void SetGuardPages(bool on);

// Guard pages on while it lives, then as before.
class ScopedGuardPages {
public:
    ScopedGuardPages() : m_before(GuardPagesOn()) { SetGuardPages(true); }
    ~ScopedGuardPages() { SetGuardPages(m_before); }
    ScopedGuardPages(const ScopedGuardPages&) = delete;
    ScopedGuardPages& operator=(const ScopedGuardPages&) = delete;

private:
    bool m_before;
};

}  // namespace lorvik
