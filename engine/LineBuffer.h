// The current line of a check run. Every line of the data passes through it,
// so taking a line must cost no more than a short copy: the bytes go into a
// room allocated once and kept for the whole run, and the rules read them
// as a string_view. At least kBlock bytes can be read from data() however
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

    // Room for a block from the start, so that data() is always the room.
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
    const char* data() const { return m_pRoom.get(); }
    const char* begin() const { return data(); }
    const char* end() const { return data() + m_nSize; }
    char operator[](std::size_t i) const { return m_pRoom[i]; }
    operator std::string_view() const { return {data(), m_nSize}; }

    // Room for at least n bytes, and never less than kBlock; what the buffer
    // holds is kept. New room is cleared, so every byte of it can be read.
    void reserve(std::size_t n) {
        n = std::max(n, kBlock);
        if (n <= m_nCapacity) return;
        auto pRoom = std::make_unique<char[]>(n);
        if (m_nSize > 0) std::memcpy(pRoom.get(), m_pRoom.get(), m_nSize);
        m_pRoom = std::move(pRoom);
        m_nCapacity = n;
    }

    void clear() { m_nSize = 0; }

    void assign(const char* p, std::size_t n) {
        reserve(n);
        if (n > 0) std::memcpy(m_pRoom.get(), p, n);
        m_nSize = n;
    }

    void append(const char* p, std::size_t n) {
        if (m_nSize + n > m_nCapacity) reserve(std::max(m_nSize + n, 2 * m_nCapacity));
        if (n > 0) std::memcpy(m_pRoom.get() + m_nSize, p, n);
        m_nSize += n;
    }

    // The first n of the nVectors * 16 bytes at p (1 to 4 vectors), which
    // must all be readable: copies of fixed size, whatever n is. The room
    // must hold kBlock bytes.
    void AssignFromBlock(const char* p, std::size_t n, int nVectors = 4) {
        for (int i = 0; i < nVectors; ++i) std::memcpy(m_pRoom.get() + 16 * i, p + 16 * i, 16);
        m_nSize = n;
    }

private:
    std::unique_ptr<char[]> m_pRoom;
    std::size_t m_nCapacity = 0;
    std::size_t m_nSize = 0;
};

}  // namespace lorvik
