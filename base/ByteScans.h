// Byte scans of the fast path: up to 64 bytes classified at once, one bit
// per byte, and fixed-width compares without a branch. Each scan exists in a
// scalar form (always compiled and tested), with SSE2 vectors where the
// build has them, and with AVX2 vectors for the stretch judge when the
// processor has them (base/Simd.h, base/KernelLevel.h); the unqualified name
// is the form the build uses for a line at a time.
//
// The scans read whole vectors: vectors * 16 bytes from p must be
// readable, whatever the length of the line they judge (see PaddedLine).
#pragma once

#include <array>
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

// 64 bytes of lines classified at once, one bit per byte: where they end
// (CR, and the LF that may follow), and which bytes a field of digits or a
// text may not hold.
struct LineBytes {
    std::uint64_t cr;
    std::uint64_t lf;
    std::uint64_t nonDigit;  // not one of the digits 0-9
    // Refused by the character table in a text; of the first 32 bytes only
    // (bits 32 to 63 are 0): a text line ends within 21 bytes.
    std::uint64_t nonText;
    // Bit k: byte k is 'B', the first letter of the tag "BZ:" of a
    // transaction record, the line that usually follows a record's lines.
    // The stretch judge takes the first line so begun for the next record
    // and holds it to the whole tag when it judges that record's fields, so
    // one letter is enough here.
    std::uint64_t recordLetter;
    // Bit k (k <= 61): the bytes k to k + 2 are the tag of a symbol line,
    // "VK:", "VS:", "SS:".
    std::uint64_t symbolTags[3];
    bool operator==(const LineBytes&) const = default;
};

namespace detail {

// The bytes not in printable ASCII (0x20 to 0x7E) that the character table
// allows in a text, as 16 rows of 16 bits: bit l of row h for byte h * 16 + l.
// A vector form looks a byte up by its two halves.
inline constexpr std::array<std::uint16_t, 16> kTextBytesByHalves = [] {
    std::array<std::uint16_t, 16> rows{};
    for (int b = 0; b < 256; ++b) {
        if ((b < 0x20 || b > 0x7E) && IsTextByte(static_cast<unsigned char>(b))) {
            rows[static_cast<std::size_t>(b >> 4)] |= static_cast<std::uint16_t>(1u << (b & 15));
        }
    }
    return rows;
}();

// The same for a shuffle, which looks up 16 bytes by a half at a time: by
// the low half, one bit per high half 8 to 15 (bit h - 8) set when that
// byte is allowed; by the high half, the bit to test (none below 0x80).
inline constexpr std::array<std::uint8_t, 16> kAllowedHighByLowHalf = [] {
    std::array<std::uint8_t, 16> bits{};
    for (int l = 0; l < 16; ++l) {
        for (int h = 8; h < 16; ++h) {
            if ((kTextBytesByHalves[static_cast<std::size_t>(h)] >> l) & 1u) {
                bits[static_cast<std::size_t>(l)] |= static_cast<std::uint8_t>(1u << (h - 8));
            }
        }
    }
    return bits;
}();
inline constexpr std::array<std::uint8_t, 16> kHighHalfBit = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, 128};

// Below 0x80 only printable ASCII is text: the table holds nothing else
// there, which the vector forms rely on.
static_assert([] {
    for (int h = 0; h < 8; ++h) {
        if (kTextBytesByHalves[static_cast<std::size_t>(h)] != 0) return false;
    }
    return true;
}());

// The bytes the table refuses among those marked in bits, which hold every
// byte outside printable ASCII: a text has a few of them, letters with
// diacritics, in any places; the first four are looked up without a branch
// each, any more one by one.
inline std::uint64_t RefusedAmong(const char* p, std::uint64_t bits) {
    std::uint64_t bad = 0;
    for (int k = 0; k < 4; ++k) {
        // With no bit left, byte 63 is looked at and counts for nothing.
        const int col = __builtin_ctzll(bits | (1ull << 63));
        const bool refused = !IsTextByte(static_cast<unsigned char>(p[col])) & (bits != 0);
        bad |= static_cast<std::uint64_t>(refused) << col;
        bits &= bits - 1;
    }
    for (; bits != 0; bits &= bits - 1) {
        const int col = __builtin_ctzll(bits);
        bad |= static_cast<std::uint64_t>(!IsTextByte(static_cast<unsigned char>(p[col]))) << col;
    }
    return bad;
}

}  // namespace detail

namespace scalar {

inline LineBytes ClassifyLines(const char* p) {
    LineBytes bytes{};
    for (int i = 0; i < 64; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        bytes.cr |= static_cast<std::uint64_t>(b == '\r') << i;
        bytes.lf |= static_cast<std::uint64_t>(b == '\n') << i;
        bytes.nonDigit |= static_cast<std::uint64_t>(!IsDigitByte(b)) << i;
        bytes.nonText |= static_cast<std::uint64_t>(i < 32 && !IsTextByte(b)) << i;
        const auto tag = [p, i](const char* t) {
            return static_cast<std::uint64_t>(i <= 61 && p[i] == t[0] && p[i + 1] == t[1] && p[i + 2] == t[2]) << i;
        };
        bytes.recordLetter |= static_cast<std::uint64_t>(b == 'B') << i;
        bytes.symbolTags[0] |= tag("VK:");
        bytes.symbolTags[1] |= tag("VS:");
        bytes.symbolTags[2] |= tag("SS:");
    }
    return bytes;
}

// The scans of a line eight bytes at a time in a 64-bit word: each test
// leaves the high bit of a byte set where the byte passes, worked out on the
// low seven bits so that no carry runs from one byte into the next, and one
// multiplication gathers the eight high bits into eight bits, byte 0 in the
// lowest (the words are read little-endian, as EightDigitsValue reads them).
namespace detail {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = 0x80 * kEveryByte;
inline constexpr std::uint64_t kLowBits = 0x7F * kEveryByte;

inline std::uint64_t Word(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}
// The high bit of each byte whose low seven bits are at least n (n <= 0x80).
inline std::uint64_t AtLeast(std::uint64_t low7, unsigned n) { return (low7 + (0x80u - n) * kEveryByte) & kHighBits; }
// The high bit of each byte that is not zero.
inline std::uint64_t NonZero(std::uint64_t word) { return (((word & kLowBits) + kLowBits) | word) & kHighBits; }
// Bit i for the high bit of byte i.
inline std::uint64_t HighBitsOf(std::uint64_t highs) { return ((highs >> 7) * 0x0102040810204080ull) >> 56; }

enum class WordTest { NonDigit, NonPlain, Cr };

inline std::uint64_t Test(WordTest test, std::uint64_t word) {
    const std::uint64_t low7 = word & kLowBits;
    switch (test) {
    case WordTest::NonDigit: return ~(AtLeast(low7, '0') & ~AtLeast(low7, '9' + 1) & ~word) & kHighBits;
    case WordTest::NonPlain: return ~(AtLeast(low7, 0x20) & ~AtLeast(low7, 0x7F) & ~word) & kHighBits;
    case WordTest::Cr: break;
    }
    return ~NonZero(word ^ ('\r' * kEveryByte)) & kHighBits;
}

inline std::uint64_t Scan(const char* p, int vectors, WordTest test) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 2 * vectors; ++i) bits |= HighBitsOf(Test(test, Word(p + 8 * i))) << (8 * i);
    return bits;
}

}  // namespace detail

inline std::uint64_t NonDigitBits(const char* p, int vectors) {
    return detail::Scan(p, vectors, detail::WordTest::NonDigit);
}

inline std::uint64_t NonPlainTextBits(const char* p, int vectors) {
    return detail::Scan(p, vectors, detail::WordTest::NonPlain);
}

inline std::uint64_t CrBits(const char* p, int vectors) { return detail::Scan(p, vectors, detail::WordTest::Cr); }

}  // namespace scalar

#if LORVIK_SSE2
namespace sse2 {

inline std::uint64_t NonDigitBits(const char* p, int vectors) {
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    std::uint64_t digits = 0;
    for (int i = 0; i < vectors; ++i) {
        // A digit less '0' is 0..9 as an unsigned byte; every other byte is more.
        const __m128i value = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), zero);
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(value, nine), value);
        digits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(isDigit))) << (16 * i);
    }
    return vectors == 4 ? ~digits : ~digits & ((1ull << (16 * vectors)) - 1);
}

inline std::uint64_t NonPlainTextBits(const char* p, int vectors) {
    // As signed bytes, printable ASCII is 0x20..0x7E and everything from
    // 0x80 on is negative.
    const __m128i below = _mm_set1_epi8(0x1F);
    const __m128i above = _mm_set1_epi8(0x7F);
    std::uint64_t plain = 0;
    for (int i = 0; i < vectors; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i isPlain = _mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, above));
        plain |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(isPlain))) << (16 * i);
    }
    return vectors == 4 ? ~plain : ~plain & ((1ull << (16 * vectors)) - 1);
}

inline std::uint64_t CrBits(const char* p, int vectors) {
    const __m128i cr = _mm_set1_epi8('\r');
    std::uint64_t bits = 0;
    for (int i = 0; i < vectors; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr))))
                << (16 * i);
    }
    return bits;
}

inline LineBytes ClassifyLines(const char* p) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i below = _mm_set1_epi8(0x1F);
    const __m128i above = _mm_set1_epi8(0x7F);
    std::uint64_t crs = 0, lfs = 0, digits = 0, plain = 0, tagB = 0, tagColon = 0, tagV = 0, tagK = 0, tagS = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i value = _mm_sub_epi8(v, zero);
        const auto bits = [i](__m128i mask) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(mask))) << (16 * i);
        };
        crs |= bits(_mm_cmpeq_epi8(v, cr));
        lfs |= bits(_mm_cmpeq_epi8(v, lf));
        digits |= bits(_mm_cmpeq_epi8(_mm_min_epu8(value, nine), value));
        if (i < 2) plain |= bits(_mm_and_si128(_mm_cmpgt_epi8(v, below), _mm_cmplt_epi8(v, above)));
        tagB |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('B')));
        tagColon |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(':')));
        tagV |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('V')));
        tagK |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('K')));
        tagS |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('S')));
    }
    const std::uint64_t colons = tagColon >> 2;
    return {crs,     lfs,
            ~digits, detail::RefusedAmong(p, ~plain & 0xFFFFFFFFull),
            tagB,    {tagV & (tagK >> 1) & colons, tagV & (tagS >> 1) & colons, tagS & (tagS >> 1) & colons}};
}

}  // namespace sse2
#endif

#if LORVIK_AVX2
LORVIK_AVX2_BEGIN
namespace avx2 {

// The same scans 32 bytes at a time; an odd sixteen with SSE2's forms, here
// in their AVX2 encoding.
namespace detail {

inline __m256i Load32(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline std::uint64_t Bits32(__m256i mask) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask)); }

// Digits as signed bytes: above '0' - 1 and below '9' + 1; every byte from
// 0x80 on is negative.
inline __m256i IsDigit(__m256i v) {
    return _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8('0' - 1)),
                            _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), v));
}
inline __m256i IsPlain(__m256i v) {
    return _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(0x1F)), _mm256_cmpgt_epi8(_mm256_set1_epi8(0x7F), v));
}

inline __m256i LoadHalf(const char* p) {
    return _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// The bits of vectors * 16 bytes: pairs of sixteen as one vector, an odd
// sixteen alone. (No lambdas here: their bodies would be compiled without
// the region's target.)
enum class Test { Digit, Plain, Cr };

inline __m256i Apply(Test test, __m256i v) {
    switch (test) {
    case Test::Digit: return IsDigit(v);
    case Test::Plain: return IsPlain(v);
    case Test::Cr: break;
    }
    return _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'));
}

inline std::uint64_t Scan(const char* p, int vectors, Test test) {
    std::uint64_t bits = 0;
    int i = 0;
    for (; i + 2 <= vectors; i += 2) bits |= Bits32(Apply(test, Load32(p + 16 * i))) << (16 * i);
    if (i < vectors) bits |= (Bits32(Apply(test, LoadHalf(p + 16 * i))) & 0xFFFFu) << (16 * i);
    return bits;
}

inline std::uint64_t Within(std::uint64_t bits, int vectors) {
    return vectors == 4 ? bits : bits & ((1ull << (16 * vectors)) - 1);
}

}  // namespace detail

inline std::uint64_t NonDigitBits(const char* p, int vectors) {
    return detail::Within(~detail::Scan(p, vectors, detail::Test::Digit), vectors);
}

inline std::uint64_t NonPlainTextBits(const char* p, int vectors) {
    return detail::Within(~detail::Scan(p, vectors, detail::Test::Plain), vectors);
}

inline std::uint64_t CrBits(const char* p, int vectors) { return detail::Scan(p, vectors, detail::Test::Cr); }

// The classes of 64 bytes of lines, with the constants made once: the
// stretch judge classifies the lines of every record with one classifier,
// so that its loop compares with registers instead of making each constant
// again for every record.
class LineClassifier {
public:
    LineClassifier()
        : m_cr(simd::Kept(_mm256_set1_epi8('\r'))),
          m_lf(simd::Kept(_mm256_set1_epi8('\n'))),
          m_belowDigits(simd::Kept(_mm256_set1_epi8('0' - 1))),
          m_aboveDigits(simd::Kept(_mm256_set1_epi8('9' + 1))),
          m_belowPlain(simd::Kept(_mm256_set1_epi8(0x1F))),
          m_abovePlain(simd::Kept(_mm256_set1_epi8(0x7F))),
          m_halfByte(simd::Kept(_mm256_set1_epi8(0x0F))),
          m_allowedHighByLowHalf(simd::Kept(_mm256_broadcastsi128_si256(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(scan::detail::kAllowedHighByLowHalf.data()))))),
          m_highHalfBit(simd::Kept(_mm256_broadcastsi128_si256(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(scan::detail::kHighHalfBit.data()))))),
          m_colon(simd::Kept(_mm256_set1_epi8(':'))),
          m_letterB(simd::Kept(_mm256_set1_epi8('B'))),
          m_letterK(simd::Kept(_mm256_set1_epi8('K'))),
          m_letterS(simd::Kept(_mm256_set1_epi8('S'))),
          m_letterV(simd::Kept(_mm256_set1_epi8('V'))) {}

    LineBytes Classify(const char* p) const {
        const __m256i low = detail::Load32(p);
        const __m256i high = detail::Load32(p + 32);
        LineBytes bytes;
        bytes.cr = Equal(low, high, m_cr);
        bytes.lf = Equal(low, high, m_lf);
        bytes.nonDigit = ~(detail::Bits32(IsDigit(low)) | detail::Bits32(IsDigit(high)) << 32);
        // A byte the character table refuses in a text: not printable ASCII,
        // and not one of the allowed bytes from 0x80 on, looked up by its two
        // halves.
        const __m256i allowed = _mm256_and_si256(
            _mm256_shuffle_epi8(m_allowedHighByLowHalf, _mm256_and_si256(low, m_halfByte)),
            _mm256_shuffle_epi8(m_highHalfBit, _mm256_and_si256(_mm256_srli_epi16(low, 4), m_halfByte)));
        const __m256i plain =
            _mm256_and_si256(_mm256_cmpgt_epi8(low, m_belowPlain), _mm256_cmpgt_epi8(m_abovePlain, low));
        bytes.nonText = detail::Bits32(_mm256_andnot_si256(plain, _mm256_cmpeq_epi8(allowed, _mm256_setzero_si256())));
        const std::uint64_t colons = Equal(low, high, m_colon) >> 2;
        const std::uint64_t v = Equal(low, high, m_letterV);
        const std::uint64_t s = Equal(low, high, m_letterS);
        bytes.recordLetter = Equal(low, high, m_letterB);
        bytes.symbolTags[0] = v & (Equal(low, high, m_letterK) >> 1) & colons;
        bytes.symbolTags[1] = v & (s >> 1) & colons;
        bytes.symbolTags[2] = s & (s >> 1) & colons;
        return bytes;
    }

private:
    // The bits of 64 bytes, as two vectors, that equal the byte of wanted.
    static std::uint64_t Equal(__m256i low, __m256i high, __m256i wanted) {
        return detail::Bits32(_mm256_cmpeq_epi8(low, wanted)) | detail::Bits32(_mm256_cmpeq_epi8(high, wanted)) << 32;
    }
    // Digits as signed bytes: above '0' - 1 and below '9' + 1; every byte
    // from 0x80 on is negative.
    __m256i IsDigit(__m256i v) const {
        return _mm256_and_si256(_mm256_cmpgt_epi8(v, m_belowDigits), _mm256_cmpgt_epi8(m_aboveDigits, v));
    }

    __m256i m_cr, m_lf, m_belowDigits, m_aboveDigits, m_belowPlain, m_abovePlain, m_halfByte;
    __m256i m_allowedHighByLowHalf, m_highHalfBit;
    __m256i m_colon, m_letterB, m_letterK, m_letterS, m_letterV;
};

inline LineBytes ClassifyLines(const char* p) { return LineClassifier().Classify(p); }

}  // namespace avx2
LORVIK_AVX2_END
#endif

// The forms in use:
//   NonDigitBits(p, vectors)      bit i set: byte i at p is not one of the digits 0-9;
//   NonPlainTextBits(p, vectors)  bit i set: byte i is not printable ASCII (0x20 to
//                                  0x7E); such a byte may still be an allowed letter,
//                                  the character table decides;
//   CrBits(p, vectors)            bit i set: byte i is a CR. The lines of the data are
//                                  at most 64 bytes long where it matters, so a line
//                                  end is looked for in up to 64 bytes at once;
//   ClassifyLines(p)               all four classes of LineBytes for the 64 bytes at p,
//                                  what the stretch judge needs of a record's lines.
namespace active = LORVIK_KERNELS;
using active::ClassifyLines;
using active::CrBits;
using active::NonDigitBits;
using active::NonPlainTextBits;

// The bits of the columns from to to - 1 (0 <= from <= to <= 64).
inline std::uint64_t Columns(int from, int to) {
    const std::uint64_t upTo = to >= 64 ? ~0ull : (1ull << to) - 1;
    return upTo & ~((1ull << from) - 1);
}

inline int FirstColumn(std::uint64_t bits) { return bits == 0 ? kNoColumn : __builtin_ctzll(bits); }

// The first non-digit among the columns from to to - 1 of the bytes at p,
// to <= 16 * kVectors.
template <int kVectors>
inline int FindNonDigitIn(const char* p, int from, int to) {
    return FirstColumn(NonDigitBits(p, kVectors) & Columns(from, to));
}

// The first byte among the columns from to to - 1 that the character table
// refuses, to <= 16 * kVectors: only the bytes that are not plain ASCII are
// looked up. A text has a few of them, letters with diacritics, in any
// places: the first four are looked up without a branch each, any more one
// by one.
template <int kVectors>
inline int FindDisallowedIn(const char* p, int from, int to) {
    const std::uint64_t bad = detail::RefusedAmong(p, NonPlainTextBits(p, kVectors) & Columns(from, to));
    return bad != 0 ? __builtin_ctzll(bad) : kNoColumn;
}

}  // namespace scan

}  // namespace lorvik
