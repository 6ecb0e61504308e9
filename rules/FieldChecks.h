// Small checks of fixed-width fields, shared by the rules of every line.
// Columns are 0-based positions in the line; fields are views of its bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/CharTables.h"
#include "engine/Clock.h"
#include "engine/UiServices.h"

namespace lorvik {

inline constexpr int kNoColumn = -1;

// These checks run for every field of every record, so they are inline.

namespace detail {

// True when the last nBytes (1 to 8) of the 8 bytes at p are the digits 0-9:
// the high nibble of each is 3, and adding 6 to the low nibble does not
// carry into it. The bytes before them are taken as '0'.
inline bool EightDigits(const char* p, unsigned nBytes = 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
    constexpr std::uint64_t kThrees = 0x3030303030303030ull;
    constexpr std::uint64_t kSixes = 0x0606060606060606ull;
    const std::uint64_t kept = ~0ull << (8 * (8 - nBytes));  // the last bytes are the high ones
    word = (word & kept) | (kThrees & ~kept);
    return (word & kHigh) == kThrees && ((word + kSixes) & kHigh) == kThrees;
}

// True when all 8 bytes at p are printable ASCII, 0x20 to 0x7E: none has the
// high bit, none is below 0x20, none is 0x7F.
inline bool EightPlainText(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    const std::uint64_t below = (word - 0x20 * kOnes) & ~word & kHighBits;
    const std::uint64_t del = word ^ (0x7F * kOnes);
    const std::uint64_t isDel = (del - kOnes) & ~del & kHighBits;
    return ((word & kHighBits) | below | isDel) == 0;
}

// The value of 8 digits at p, computed on the whole word: adjacent digits
// are combined into pairs, pairs into fours, fours into eight.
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

inline constexpr std::array<std::uint8_t, 13> kDaysPerMonth = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

inline constexpr std::array<std::int64_t, 9> kPowersOf10 = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                                          100000000};

template <std::size_t N>
inline int WeightedSum(std::string_view field, const std::array<int, N>& weights) {
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i) sum += (field[i] - '0') * weights[i];
    return sum;
}

inline constexpr std::array<int, 10> kAccountWeights = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
inline constexpr std::array<int, 6> kPrefixWeights = {10, 5, 8, 4, 2, 1};
inline constexpr std::array<int, 10> kSymbolWeights = {1, 3, 7, 1, 3, 7, 1, 3, 7, 1};

}  // namespace detail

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

// Column of the first non-digit among nCount bytes from nStart; kNoColumn
// when all are digits.
inline int FindNonDigit(std::string_view line, int nStart, int nCount) {
    const int nEnd = nStart + nCount;
    // A sound field is seen whole in one or two words: the last eight bytes
    // up to its end (bytes before the field count as digits there) and, for
    // a longer field, its first eight. Only a field with a non-digit, or one
    // too near the start of the line, is walked byte by byte.
    if (nCount > 0 && nCount <= 16 && nEnd >= 8) {
        const char* p = line.data();
        bool bDigits = detail::EightDigits(p + nEnd - 8, static_cast<unsigned>(std::min(nCount, 8)));
        if (nCount > 8) bDigits = bDigits && detail::EightDigits(p + nStart);
        if (bDigits) return kNoColumn;
    }
    for (int col = nStart; col < nEnd; ++col) {
        if (!IsDigitByte(static_cast<unsigned char>(line[col]))) return col;
    }
    return kNoColumn;
}

// Column of the first byte from nStart that is neither a digit nor an
// allowed character; the last byte of the line (its CR) is never judged.
inline int FindDisallowed(std::string_view line, int nStart) {
    const int nLast = static_cast<int>(line.size()) - 1;
    // Plain printable ASCII, the usual text, is seen a word at a time; the
    // last word may overlap the one before. Anything else (letters with
    // diacritics, a bad byte) is walked byte by byte.
    if (nLast - nStart >= 8) {
        const char* p = line.data();
        bool bPlain = true;
        for (int col = nStart; bPlain && col + 8 <= nLast; col += 8) bPlain = detail::EightPlainText(p + col);
        if (bPlain && detail::EightPlainText(p + nLast - 8)) return kNoColumn;
    }
    for (int col = nStart; col < nLast; ++col) {
        if (!IsTextByte(static_cast<unsigned char>(line[col]))) return col;
    }
    return kNoColumn;
}

// Scans of a line in its buffer, which holds at least 64 readable bytes
// however short the line is (see CLineBuffer): the first nVectors * 16 bytes
// are classified at once, one bit per byte, and the bits outside the field
// are ignored. nVectors is 1 to 4.
namespace block {

// Bit i set: byte i is not one of the digits 0-9.
inline std::uint64_t NonDigitBits(const char* p, int nVectors) {
#if defined(__SSE2__)
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    std::uint64_t digits = 0;
    for (int i = 0; i < nVectors; ++i) {
        // A digit less '0' is 0..9 as an unsigned byte; every other byte is more.
        const __m128i value = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), zero);
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(value, nine), value);
        digits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(isDigit))) << (16 * i);
    }
    return ~digits;
#else
    std::uint64_t bits = 0;
    for (int i = 0; i < 16 * nVectors; ++i) {
        bits |= static_cast<std::uint64_t>(!IsDigitByte(static_cast<unsigned char>(p[i]))) << i;
    }
    return bits;
#endif
}

// Bit i set: byte i is not printable ASCII (0x20 to 0x7E). Such a byte may
// still be an allowed letter; the character table decides.
inline std::uint64_t NonPlainTextBits(const char* p, int nVectors) {
#if defined(__SSE2__)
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
    return ~plain;
#else
    std::uint64_t bits = 0;
    for (int i = 0; i < 16 * nVectors; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        bits |= static_cast<std::uint64_t>(b < 0x20 || b > 0x7E) << i;
    }
    return bits;
#endif
}

// The lines of the data are at most 64 bytes long where it matters, so the
// line end is looked for in up to 64 bytes at once: bit i of the result is
// set when byte i at p is a CR. The nVectors * 16 bytes at p must be
// readable.
inline std::uint64_t CrBits(const char* p, int nVectors) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    std::uint64_t bits = 0;
    for (int i = 0; i < nVectors; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr))))
                << (16 * i);
    }
    return bits;
#else
    std::uint64_t bits = 0;
    for (int i = 0; i < 16 * nVectors; ++i) bits |= static_cast<std::uint64_t>(p[i] == '\r') << i;
    return bits;
#endif
}

// The bits of the columns nFrom to nTo - 1 (0 <= nFrom <= nTo <= 64).
inline std::uint64_t Columns(int nFrom, int nTo) {
    const std::uint64_t upTo = nTo >= 64 ? ~0ull : (1ull << nTo) - 1;
    return upTo & ~((1ull << nFrom) - 1);
}

inline int FirstColumn(std::uint64_t bits) { return bits == 0 ? kNoColumn : __builtin_ctzll(bits); }

// FindNonDigit for the columns nFrom to nTo - 1 of a line, nTo <= 64.
template <int kVectors>
inline int FindNonDigitIn(const char* p, int nFrom, int nTo) {
    return FirstColumn(NonDigitBits(p, kVectors) & Columns(nFrom, nTo));
}

inline int FindNonDigit(const char* p, int nFrom, int nTo) {
    if (nTo <= 16) return FindNonDigitIn<1>(p, nFrom, nTo);
    if (nTo <= 32) return FindNonDigitIn<2>(p, nFrom, nTo);
    return FindNonDigitIn<4>(p, nFrom, nTo);
}

// FindDisallowed for the columns nFrom to nTo - 1 of a line, nTo <= 64:
// only the bytes that are not plain ASCII are looked up in the table. A
// text has a few of them, letters with diacritics, in any places: the first
// four are looked up without a branch each, any more one by one.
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

inline int FindDisallowed(const char* p, int nFrom, int nTo) {
    if (nTo <= 16) return FindDisallowedIn<1>(p, nFrom, nTo);
    if (nTo <= 32) return FindDisallowedIn<2>(p, nFrom, nTo);
    return FindDisallowedIn<4>(p, nFrom, nTo);
}

}  // namespace block

// Value of a field of 1 to 16 digits. From eight digits on, the field is
// read as two words that may overlap: the first eight digits, and the last
// eight, of which only those after the first word count.
inline std::int64_t DigitsValue(std::string_view field) {
    const std::size_t n = field.size();
    const char* p = field.data();
    if (n >= 8 && n <= 16) {
        const std::int64_t last = detail::EightDigitsValue(p + n - 8);
        if (n == 8) return last;
        const std::int64_t scale = detail::kPowersOf10[n - 8];
        return detail::EightDigitsValue(p) * scale + last % scale;
    }
    std::int64_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value = value * 10 + (p[i] - '0');
    return value;
}

bool IsLeapYear(int nYear);

enum class DateKind { YYMMDD, YYMM };

// A date RRMMDD or a month RRMM of the years 2000 to 2099; digits only. Every
// transaction record has a date, so this is inline too.
inline bool IsValidDate(std::string_view field, DateKind kind) {
    const int month = (field[2] - '0') * 10 + (field[3] - '0');
    if (month == 0 || month > 12) return false;
    if (kind == DateKind::YYMM) return true;
    // Years 2000 to 2099: every fourth is a leap year, 2000 included.
    const bool bLeapDay = (month == 2) & (((field[0] - '0') * 10 + (field[1] - '0')) % 4 == 0);
    const int days = detail::kDaysPerMonth[static_cast<std::size_t>(month)] + bLeapDay;
    const int day = (field[4] - '0') * 10 + (field[5] - '0');
    return day >= 1 && day <= days;
}

// The accounting period RRMM is admissible when it is this, last or next
// month of today's local date. Last month is accepted with a notice to the
// user.
bool CheckPeriod(std::string_view field, const CClock& clock, CUiServices& ui);

// False when the valid date RRMMDD lies more than nDays days before today.
bool IsWithinDays(std::string_view field, int nDays, const CClock& clock);

// Check-digit tests: 6 digits of an account prefix and 10 of an account
// number with weighted sums modulo 11, 10 of a specific symbol modulo 10.
inline bool IsPrefixMod11(std::string_view field) { return detail::WeightedSum(field, detail::kPrefixWeights) % 11 == 0; }
inline bool IsAccountMod11(std::string_view field) { return detail::WeightedSum(field, detail::kAccountWeights) % 11 == 0; }
inline bool IsSymbolMod10(std::string_view field) { return detail::WeightedSum(field, detail::kSymbolWeights) % 10 == 0; }

}  // namespace lorvik
