// The current line of a check run. Every line of the data passes through it,
// so taking a line must cost no more than a short copy: the bytes go into a
// room allocated once and kept for the whole run, and the rules read them
// as a string_view.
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

    CLineBuffer() = default;
    CLineBuffer(const CLineBuffer&) = delete;
    CLineBuffer& operator=(const CLineBuffer&) = delete;

    CLineBuffer& operator=(std::string_view text) {
        assign(text.data(), text.size());
        return *this;
    }

    std::size_t size() const { return m_nSize; }
    bool empty() const { return m_nSize == 0; }
    std::size_t capacity() const { return m_nCapacity; }
    const char* data() const { return m_pRoom ? m_pRoom.get() : ""; }
    const char* begin() const { return data(); }
    const char* end() const { return data() + m_nSize; }
    char operator[](std::size_t i) const { return m_pRoom[i]; }
    operator std::string_view() const { return {data(), m_nSize}; }

    // Room for at least n bytes; what the buffer holds is kept.
    void reserve(std::size_t n) {
        if (n <= m_nCapacity) return;
        auto pRoom = std::make_unique_for_overwrite<char[]>(n);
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

    // The first n (at most kBlock) of the kBlock bytes at p, which must all
    // be readable: one copy of fixed size, whatever n is. The room must
    // hold kBlock bytes.
    void AssignFromBlock(const char* p, std::size_t n) {
        std::memcpy(m_pRoom.get(), p, kBlock);
        m_nSize = n;
    }

private:
    std::unique_ptr<char[]> m_pRoom;
    std::size_t m_nCapacity = 0;
    std::size_t m_nSize = 0;
};

}  // namespace lorvik
