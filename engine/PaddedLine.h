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

    std::size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    const char* data() const { return m_pData; }
    const char* begin() const { return data(); }
    const char* end() const { return data() + m_nSize; }
    char operator[](std::size_t i) const { return m_pData[i]; }
    operator std::string_view() const { return {data(), m_nSize}; }
    PaddedView Padded() const { return PaddedView::Assume(m_pData, m_nSize); }

    // Room for at least n bytes, and never less than kReadable; what the
    // line holds is kept. New room is cleared, so every byte of it can be
    // read.
    void reserve(std::size_t n) {
        n = std::max(n, kReadable);
        if (n <= m_nCapacity) return;
        ByteRoom room = ByteRoom::Cleared(n);
        if (m_nSize > 0) std::memcpy(room.data(), m_pData, m_nSize);
        m_room = std::move(room);
        m_pData = m_room.data();
        m_nCapacity = n;
    }

    void clear() {
        m_pData = m_room.data();
        m_nSize = 0;
    }

    void assign(const char* p, std::size_t n) {
        reserve(n);
        if (n > 0) std::memmove(m_room.data(), p, n);
        m_pData = m_room.data();
        m_nSize = n;
    }

    void append(const char* p, std::size_t n) {
        if (m_pData != m_room.data()) assign(m_pData, m_nSize);  // a viewed line becomes the room's own
        if (m_nSize + n > m_nCapacity) reserve(std::max(m_nSize + n, 2 * m_nCapacity));
        if (n > 0) std::memcpy(m_room.data() + m_nSize, p, n);
        m_nSize += n;
    }

    // The line as the bytes of a view, without a copy: they must stay
    // unchanged while the line is the current one.
    void View(PaddedView view) {
        m_pData = view.data();
        m_nSize = view.size();
    }

private:
    ByteRoom m_room;
    const char* m_pData = nullptr;  // the room, or bytes viewed in place
    std::size_t m_nCapacity = 0;
    std::size_t m_nSize = 0;
};

}  // namespace lorvik
