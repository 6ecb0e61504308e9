// Byte scans of the fast path: up to 64 bytes classified at once, one bit
// per byte, and fixed-width compares without a branch. Each scan exists in a
// scalar form (always compiled and tested) and, where the processor has
// them, with SSE2 vectors; the unqualified name is the one in use.
//
// The scans read whole vectors: nVectors * 16 bytes from p must be
// readable, whatever the length of the line they judge (see PaddedLine).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/CharTables.h"
#include "base/Simd.h"

namespace lorvik {

// True when the N bytes at p and q are the same: two loads of each, which
// may overlap, and one comparison, so that a test of a fixed field takes no
// branch until its result is used.
template <std::size_t N>
inline bool SameBytes(const char* p, const char* q) {
    static_assert(N >= 1 && N <= 16);
    const auto same = [p, q](auto word, std::size_t last) {
        decltype(word) a, b, c, d;
        std::memcpy(&a, p, sizeof a);
        std::memcpy(&b, q, sizeof b);
        std::memcpy(&c, p + last, sizeof c);
        std::memcpy(&d, q + last, sizeof d);
        return ((a ^ b) | (c ^ d)) == 0;
    };
    if constexpr (N >= 8) {
        return same(std::uint64_t{}, N - 8);
    } else if constexpr (N >= 4) {
        return same(std::uint32_t{}, N - 4);
    } else if constexpr (N >= 2) {
        return same(std::uint16_t{}, N - 2);
    } else {
        return *p == *q;
    }
}

// The value of the 8 digits at p, computed on the whole word: adjacent
// digits are combined into pairs, pairs into fours, fours into eight.
inline std::int64_t EightDigitsValue(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    word -= 0x3030303030303030ull;
    word = word * 10 + (word >> 8);  // pairs in the even bytes
    word = (((word & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
            (((word >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
           32;
    return static_cast<std::int64_t>(word);
}

// The value of a field of 8 to 16 digits at p: two words that may overlap,
// the first eight digits and the last eight, of which only those after the
// first word count.
inline std::int64_t WideDigitsValue(const char* p, std::size_t n) {
    constexpr std::int64_t kPowersOf10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    const std::int64_t last = EightDigitsValue(p + n - 8);
    if (n == 8) return last;
    const std::int64_t scale = kPowersOf10[n - 8];
    return EightDigitsValue(p) * scale + last % scale;
}

namespace scan {

// A column that is not there: nothing found.
inline constexpr int kNoColumn = -1;

namespace scalar {

inline std::uint64_t NonDigitBits(const char* p, int nVectors) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 16 * nVectors; ++i) {
        bits |= static_cast<std::uint64_t>(!IsDigitByte(static_cast<unsigned char>(p[i]))) << i;
    }
    return bits;
}

inline std::uint64_t NonPlainTextBits(const char* p, int nVectors) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 16 * nVectors; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        bits |= static_cast<std::uint64_t>(b < 0x20 || b > 0x7E) << i;
    }
    return bits;
}

inline std::uint64_t CrBits(const char* p, int nVectors) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 16 * nVectors; ++i) bits |= static_cast<std::uint64_t>(p[i] == '\r') << i;
    return bits;
}

}  // namespace scalar

#if LORVIK_SSE2
namespace sse2 {

inline std::uint64_t NonDigitBits(const char* p, int nVectors) {
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    std::uint64_t digits = 0;
    for (int i = 0; i < nVectors; ++i) {
        // A digit less '0' is 0..9 as an unsigned byte; every other byte is more.
        const __m128i value = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), zero);
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(value, nine), value);
        digits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(isDigit))) << (16 * i);
    }
    return nVectors == 4 ? ~digits : ~digits & ((1ull << (16 * nVectors)) - 1);
}

inline std::uint64_t NonPlainTextBits(const char* p, int nVectors) {
    // As signed bytes, printable ASCII is 0x20..0x7E and everything from
    // 0x80 on is negative.
    const __m128i below = _mm_set1_epi8(0x1F);
    const __m128i above = _mm_set1_epi8(0x7F);
    std::uint64_t plain = 0;
    for (int i = 0; i < nVectors; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i isPlain = _mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, above));
        plain |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(isPlain))) << (16 * i);
    }
    return nVectors == 4 ? ~plain : ~plain & ((1ull << (16 * nVectors)) - 1);
}

inline std::uint64_t CrBits(const char* p, int nVectors) {
    const __m128i cr = _mm_set1_epi8('\r');
    std::uint64_t bits = 0;
    for (int i = 0; i < nVectors; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr))))
                << (16 * i);
    }
    return bits;
}

}  // namespace sse2
#endif

// The forms in use:
//   NonDigitBits(p, nVectors)      bit i set: byte i at p is not one of the digits 0-9;
//   NonPlainTextBits(p, nVectors)  bit i set: byte i is not printable ASCII (0x20 to
//                                  0x7E); such a byte may still be an allowed letter,
//                                  the character table decides;
//   CrBits(p, nVectors)            bit i set: byte i is a CR. The lines of the data are
//                                  at most 64 bytes long where it matters, so a line
//                                  end is looked for in up to 64 bytes at once.
namespace active = LORVIK_KERNELS;
using active::CrBits;
using active::NonDigitBits;
using active::NonPlainTextBits;

// The bits of the columns nFrom to nTo - 1 (0 <= nFrom <= nTo <= 64).
inline std::uint64_t Columns(int nFrom, int nTo) {
    const std::uint64_t upTo = nTo >= 64 ? ~0ull : (1ull << nTo) - 1;
    return upTo & ~((1ull << nFrom) - 1);
}

inline int FirstColumn(std::uint64_t bits) { return bits == 0 ? kNoColumn : __builtin_ctzll(bits); }

// The first non-digit among the columns nFrom to nTo - 1 of the bytes at p,
// nTo <= 16 * kVectors.
template <int kVectors>
inline int FindNonDigitIn(const char* p, int nFrom, int nTo) {
    return FirstColumn(NonDigitBits(p, kVectors) & Columns(nFrom, nTo));
}

// The first byte among the columns nFrom to nTo - 1 that the character table
// refuses, nTo <= 16 * kVectors: only the bytes that are not plain ASCII are
// looked up. A text has a few of them, letters with diacritics, in any
// places: the first four are looked up without a branch each, any more one
// by one.
template <int kVectors>
inline int FindDisallowedIn(const char* p, int nFrom, int nTo) {
    std::uint64_t bits = NonPlainTextBits(p, kVectors) & Columns(nFrom, nTo);
    std::uint64_t bad = 0;
    for (int k = 0; k < 4; ++k) {
        // With no bit left, byte 63 is looked at and counts for nothing.
        const int col = __builtin_ctzll(bits | (1ull << 63));
        const bool bRefused = !IsTextByte(static_cast<unsigned char>(p[col])) & (bits != 0);
        bad |= static_cast<std::uint64_t>(bRefused) << col;
        bits &= bits - 1;
    }
    if (bad != 0) return __builtin_ctzll(bad);
    for (; bits != 0; bits &= bits - 1) {
        const int col = __builtin_ctzll(bits);
        if (!IsTextByte(static_cast<unsigned char>(p[col]))) return col;
    }
    return kNoColumn;
}

}  // namespace scan

}  // namespace lorvik
