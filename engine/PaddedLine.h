// The current line of a check. Every line of the data passes through it, so
// taking a line must cost next to nothing: a line with PaddedView::kReadable
// bytes after its start in the chunk at hand is viewed in place, any other
// is copied into a room allocated once and kept for the whole check. The
// rules read it as a string_view, the fast path as a PaddedView.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/ByteRoom.h"
#include "base/PaddedView.h"

namespace lorvik {

class PaddedLine {
public:
    static constexpr std::size_t kReadable = PaddedView::kReadable;

    PaddedLine() { reserve(kReadable); }
    PaddedLine(const PaddedLine&) = delete;
    PaddedLine& operator=(const PaddedLine&) = delete;

    PaddedLine& operator=(std::string_view text) {
        assign(text.data(), text.size());
        return *this;
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const char* data() const { return m_data; }
    const char* begin() const { return data(); }
    const char* end() const { return data() + m_size; }
    char operator[](std::size_t i) const { return m_data[i]; }
    operator std::string_view() const { return {data(), m_size}; }
    PaddedView Padded() const { return PaddedView::Assume(m_data, m_size); }

    // Room for at least n bytes, and never less than kReadable; what the
    // line holds is kept. New room is cleared, so every byte of it can be
    // read.
    void reserve(std::size_t n) {
        n = std::max(n, kReadable);
        if (n <= m_capacity) return;
        ByteRoom room = ByteRoom::Cleared(n);
        if (m_size > 0) std::memcpy(room.data(), m_data, m_size);
        m_room = std::move(room);
        m_data = m_room.data();
        m_capacity = n;
    }

    void clear() {
        m_data = m_room.data();
        m_size = 0;
    }

    void assign(const char* p, std::size_t n) {
        reserve(n);
        if (n > 0) std::memmove(m_room.data(), p, n);
        m_data = m_room.data();
        m_size = n;
    }

    void append(const char* p, std::size_t n) {
        if (m_data != m_room.data()) assign(m_data, m_size);  // a viewed line becomes the room's own
        if (m_size + n > m_capacity) reserve(std::max(m_size + n, 2 * m_capacity));
        if (n > 0) std::memcpy(m_room.data() + m_size, p, n);
        m_size += n;
    }

    // The line as the bytes of a view, without a copy: they must stay
    // unchanged while the line is the current one.
    void View(PaddedView view) {
        m_data = view.data();
        m_size = view.size();
    }

private:
    ByteRoom m_room;
    const char* m_data = nullptr;  // the room, or bytes viewed in place
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

}  // namespace lorvik
