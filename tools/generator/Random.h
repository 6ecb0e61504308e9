// The generator's own random numbers: splitmix64, the same sequence on every
// platform and standard library, so that a seed always gives the same bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lorvik::gen {

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A number 0 .. n-1.
    std::uint32_t Below(std::uint32_t n) {
        return static_cast<std::uint32_t>(((Next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
    }

    // A number lo .. hi (hi - lo below 2^63): the upper half of the 128-bit
    // product of a random word and the span, without a division.
    std::int64_t Between(std::int64_t lo, std::int64_t hi) {
        __extension__ using Wide = unsigned __int128;
        const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
        return lo + static_cast<std::int64_t>((static_cast<Wide>(Next()) * span) >> 64);
    }

    bool OneIn(std::uint32_t n) { return Below(n) == 0; }

    // n random decimal digits 0..9 as numbers (not characters). Each half
    // of a random word is read as a fraction of 2^32: multiplying it by 10
    // moves the next digit into the upper half. Eight digits a half.
    void Digits(int* out, int n) {
        int i = 0;
        while (i < n) {
            const std::uint64_t x = Next();
            std::uint32_t lo = static_cast<std::uint32_t>(x);
            std::uint32_t hi = static_cast<std::uint32_t>(x >> 32);
            for (int k = 0; k < 8 && i < n; ++k) {
                const std::uint64_t tl = static_cast<std::uint64_t>(lo) * 10;
                out[i++] = static_cast<int>(tl >> 32);
                lo = static_cast<std::uint32_t>(tl);
                if (i == n) break;
                const std::uint64_t th = static_cast<std::uint64_t>(hi) * 10;
                out[i++] = static_cast<int>(th >> 32);
                hi = static_cast<std::uint32_t>(th);
            }
        }
    }

    template <typename T, std::size_t N>
    const T& Pick(const std::array<T, N>& items) {
        return items[Below(static_cast<std::uint32_t>(N))];
    }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[Below(static_cast<std::uint32_t>(items.size()))];
    }

private:
    std::uint64_t m_state;
};

// The stream a file of the given seed is written from. Checking the options
// draws its plan from this same stream, so that what it accepts is what
// writing the file then does.
inline Random RandomOfFile(std::uint32_t seed) {
    return Random(0x4C6F7276696Bull ^ (static_cast<std::uint64_t>(seed) << 17));
}

}  // namespace lorvik::gen
