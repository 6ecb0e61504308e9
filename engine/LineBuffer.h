// The current line of a check run. Every line of the data passes through it,
// so taking a line must cost next to nothing: a line with a block of bytes
// after it in the data is viewed in place, any other is copied into a room
// allocated once and kept for the whole run; the rules read it as a
// string_view. At least kBlock bytes can be read from data() however
// short the line is, so that the rules may classify a line's bytes a vector
// at a time; the bytes after the line mean nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace lorvik {

class CLineBuffer {
public:
    // The widest line that the reader takes in one whole-block copy.
    static constexpr std::size_t kBlock = 64;

    // Room for a block from the start, so that data() always has a block.
    CLineBuffer() { reserve(kBlock); }
    CLineBuffer(const CLineBuffer&) = delete;
    CLineBuffer& operator=(const CLineBuffer&) = delete;

    CLineBuffer& operator=(std::string_view text) {
        assign(text.data(), text.size());
        return *this;
    }

    std::size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    std::size_t capacity() const { return m_nCapacity; }
    const char* data() const { return m_pData; }
    const char* begin() const { return data(); }
    const char* end() const { return data() + m_nSize; }
    char operator[](std::size_t i) const { return m_pData[i]; }
    operator std::string_view() const { return {data(), m_nSize}; }

    // Room for at least n bytes, and never less than kBlock; what the buffer
    // holds is kept. New room is cleared, so every byte of it can be read.
    void reserve(std::size_t n) {
        n = std::max(n, kBlock);
        if (n <= m_nCapacity) return;
        auto pRoom = std::make_unique<char[]>(n);
        if (m_nSize > 0) std::memcpy(pRoom.get(), m_pData, m_nSize);
        m_pRoom = std::move(pRoom);
        m_pData = m_pRoom.get();
        m_nCapacity = n;
    }

    void clear() {
        m_pData = m_pRoom.get();
        m_nSize = 0;
    }

    void assign(const char* p, std::size_t n) {
        reserve(n);
        if (n > 0) std::memmove(m_pRoom.get(), p, n);
        m_pData = m_pRoom.get();
        m_nSize = n;
    }

    void append(const char* p, std::size_t n) {
        if (m_pData != m_pRoom.get()) assign(m_pData, m_nSize);  // a viewed line becomes the buffer's own
        if (m_nSize + n > m_nCapacity) reserve(std::max(m_nSize + n, 2 * m_nCapacity));
        if (n > 0) std::memcpy(m_pRoom.get() + m_nSize, p, n);
        m_nSize += n;
    }

    // The line as the first n bytes at p, without a copy: at least kBlock
    // bytes must be readable there, and stay unchanged while the line is
    // the current one.
    void View(const char* p, std::size_t n) {
        m_pData = p;
        m_nSize = n;
    }

private:
    std::unique_ptr<char[]> m_pRoom;
    const char* m_pData = nullptr;  // the room, or bytes viewed in place
    std::size_t m_nCapacity = 0;
    std::size_t m_nSize = 0;
};

}  // namespace lorvik
