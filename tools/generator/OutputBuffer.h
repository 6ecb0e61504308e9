// The output buffer: records are put together in place, field by field, and
// handed to the sink a mebibyte at a time (few writes and no copy), with the
// generator's own byte sum.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "tools/generator/DataGenerator.h"

namespace lorvik::gen {

// The sum of the bytes modulo 65536, eight bytes at a time: the even and
// the odd bytes of each word are added in four 16-bit lanes, which are
// folded before they can overflow.
std::uint32_t ByteSum(const char* data, std::size_t n);

class OutputBuffer {
public:
    static constexpr std::size_t kBlock = 1u << 20;
    static constexpr std::size_t kMaxRecordBytes = 256;

    explicit OutputBuffer(ByteSink& sink) : m_sink(sink), m_data(kBlock + kMaxRecordBytes) {}

    // Room for one line group (a record and its lines, or a header).
    char* Reserve() {
        if (m_used >= kBlock) Flush();
        return m_data.data() + m_used;
    }
    void Commit(char* end) { m_used = static_cast<std::size_t>(end - m_data.data()); }

    void Flush();

    std::uint64_t Bytes() const { return m_bytes; }
    std::uint16_t Checksum() const { return m_checksum; }

private:
    ByteSink& m_sink;
    std::vector<char> m_data;
    std::size_t m_used = 0;
    std::uint64_t m_bytes = 0;
    std::uint16_t m_checksum = 0;
};

template <int N>
char* PutDigits(char* p, const int* d) {
    for (int i = 0; i < N; ++i) p[i] = static_cast<char>('0' + d[i]);
    return p + N;
}

// A tag or other text known at compile time.
template <std::size_t N>
char* PutTag(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

// "00" to "99", for writing numbers two digits at a time.
constexpr std::array<char, 200> MakeDigitPairs() {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}
inline constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

// A value of at most Width digits, zero-filled on the left. The width is
// fixed at compile time so that the loop unrolls into a few multiplications.
template <int Width>
char* PutNumber(char* p, std::int64_t value) {
    auto v = static_cast<std::uint64_t>(value);
    int i = Width;
    while (i >= 2) {
        const auto pair = static_cast<std::size_t>(v % 100);
        v /= 100;
        i -= 2;
        p[i] = kDigitPairs[2 * pair];
        p[i + 1] = kDigitPairs[2 * pair + 1];
    }
    if (i == 1) p[0] = static_cast<char>('0' + v % 10);
    return p + Width;
}

inline char* PutText(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

}  // namespace lorvik::gen
