// A line of the data with a promise: kReadable bytes can be read from its
// start however short the line is, so that the fast path may classify its
// bytes whole vectors at a time. The bytes after the line mean nothing.
// Such a view is made only where the promise holds: from the current line's
// buffer, or inside a chunk that has that many bytes left.
#pragma once

#include <cstddef>
#include <string_view>

namespace lorvik {

class PaddedView {
public:
    static constexpr std::size_t kReadable = 64;

    // The n bytes at p, kReadable of which the caller guarantees readable.
    static PaddedView Assume(const char* p, std::size_t n) { return PaddedView(p, n); }

    const char* data() const { return m_p; }
    std::size_t size() const { return m_n; }
    operator std::string_view() const { return {m_p, m_n}; }

private:
    PaddedView(const char* p, std::size_t n) : m_p(p), m_n(n) {}
    const char* m_p;
    std::size_t m_n;
};

}  // namespace lorvik
