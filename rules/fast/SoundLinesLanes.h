// The text and symbol lines of eight records judged side by side: each
// record's lines from its text line on, classified in 64 bytes
// (scan::LineBytes), are judged in a 64-bit lane of AVX2 vectors by the
// tests of SoundLinesAt (rules/fast/SoundStretches.cpp) done on bits: the
// text line's tag, CR and characters, then up to three symbol lines with
// their tags in order, their digits and their CRs. A record whose lines, with
// the start of the line after them, do not fit in the 64 bytes is left to
// the judgement line by line.
//
// Held to the judgement line by line by tests/rules/SoundStretchTest.cpp
// (records with lines of every length, on every kernel level) and the
// fuzzers.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/ByteScans.h"
#include "base/Simd.h"

namespace lorvik {

namespace lanes {

// The tag of a text line, "TE:", as its three bytes read as a number.
inline constexpr std::uint64_t kTextTag = 'T' | 'E' << 8 | ':' << 16;

// The classified lines of eight records, one array per class, as lanes
// load them.
struct EightRecordLines {
    alignas(32) std::uint64_t cr[8];
    alignas(32) std::uint64_t lf[8];
    alignas(32) std::uint64_t nonDigit[8];
    alignas(32) std::uint64_t nonText[8];
    alignas(32) std::uint64_t symbolTags[3][8];
    // The first three bytes of the first line, the first in the low byte,
    // for the test of its tag "TE:" in the lanes.
    alignas(32) std::uint64_t textTag[8];
    // The bit of the column where the next record was placed, or 0.
    alignas(32) std::uint64_t next[8];

    // The lines from text on, classified in bytes, and the bit of the column
    // where the next record was placed.
    void Set(int i, const scan::LineBytes& bytes, const char* text, std::uint64_t nextBit) {
        const auto n = static_cast<std::size_t>(i);
        cr[n] = bytes.cr;
        lf[n] = bytes.lf;
        nonDigit[n] = bytes.nonDigit;
        nonText[n] = bytes.nonText;
        for (std::size_t t = 0; t < 3; ++t) symbolTags[t][n] = bytes.symbolTags[t];
        std::uint32_t word;
        std::memcpy(&word, text, sizeof word);
        textTag[n] = word & 0xFFFFFFu;
        next[n] = nextBit;
    }
};

// For each record: the bit of the column where the line after its last
// symbol line begins (none, or one from column 60 on, for lines not judged
// here), all ones when a line has a fault, and its number of lines (the
// transaction record, the text line and the symbol lines). Bit i of linked
// is set where record i's lines are sound, judged here, and end right where
// the next record was placed, so that nothing more need be looked at.
struct EightLinesJudged {
    alignas(32) std::uint64_t end[8];
    alignas(32) std::uint64_t fault[8];
    alignas(32) std::uint64_t lines[8];
    unsigned linked;

    // The column of the end, or kNotHere for lines to be judged line by line.
    static constexpr int kNotHere = -1;
    int EndColumn(int i) const {
        const std::uint64_t bit = end[static_cast<std::size_t>(i)];
        return bit == 0 || bit >= 1ull << 60 ? kNotHere : __builtin_ctzll(bit);
    }
};

}  // namespace lanes

#if LORVIK_AVX2
LORVIK_AVX2_BEGIN
namespace lanes::avx2 {

namespace ops64 {

inline __m256i Load(const std::uint64_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(std::uint64_t* p, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
inline __m256i Splat(std::uint64_t n) { return simd::Kept(_mm256_set1_epi64x(static_cast<long long>(n))); }
inline __m256i IsZero(__m256i v) { return _mm256_cmpeq_epi64(v, _mm256_setzero_si256()); }
inline __m256i NonZero(__m256i v) { return _mm256_xor_si256(IsZero(v), _mm256_set1_epi64x(-1)); }
inline __m256i Lowest(__m256i v) { return _mm256_and_si256(v, _mm256_sub_epi64(_mm256_setzero_si256(), v)); }
inline __m256i MinusOne(__m256i v) { return _mm256_sub_epi64(v, Splat(1)); }
// The class of the symbol line starting at the bit start: 1 "VK:", 2 "VS:",
// 4 "SS:", 0 none; in the order of the classes, a larger one may follow.
inline __m256i SymbolClass(const __m256i (&tags)[3], __m256i start) {
    __m256i cls = _mm256_setzero_si256();
    for (int t = 0; t < 3; ++t) {
        cls = _mm256_or_si256(cls, _mm256_andnot_si256(IsZero(_mm256_and_si256(tags[t], start)), Splat(1ull << t)));
    }
    return cls;
}

}  // namespace ops64

// Four records' lines, from record first on; returns the four bits of
// linked.
inline unsigned JudgeFourRecordLines(const EightRecordLines& in, int first, EightLinesJudged& out) {
    using namespace ops64;
    const auto n = static_cast<std::size_t>(first);
    const __m256i cr = Load(in.cr + n);
    const __m256i lf = Load(in.lf + n);
    const __m256i nonDigit = Load(in.nonDigit + n);
    const __m256i tags[3] = {Load(in.symbolTags[0] + n), Load(in.symbolTags[1] + n), Load(in.symbolTags[2] + n)};
    // A line starts after a CR, or after the LF right after it.
    const __m256i starts = _mm256_or_si256(_mm256_andnot_si256(lf, _mm256_slli_epi64(cr, 1)),
                                           _mm256_and_si256(_mm256_slli_epi64(cr, 2), _mm256_slli_epi64(lf, 1)));

    // The text line: its tag, 1 to 17 characters the table allows, its CR
    // in columns 4 to 20.
    const __m256i textCr = Lowest(cr);
    __m256i fault = _mm256_or_si256(
        _mm256_or_si256(
            _mm256_xor_si256(_mm256_cmpeq_epi64(Load(in.textTag + n), Splat(kTextTag)), _mm256_set1_epi64x(-1)),
            IsZero(_mm256_and_si256(textCr, Splat(scan::Columns(4, 21))))),
        NonZero(_mm256_and_si256(Load(in.nonText + n), _mm256_andnot_si256(Splat(7), MinusOne(textCr)))));

    // The symbol lines: each with a tag after the last one's, 1 to 10 digits
    // and its CR within 14 bytes; the first line that is not one ends the
    // record.
    __m256i restCr = _mm256_xor_si256(cr, textCr);
    __m256i restStarts = starts;
    __m256i lineStart = Lowest(restStarts);
    __m256i end = lineStart;
    __m256i lastClass = _mm256_setzero_si256();
    __m256i symbolLine = _mm256_set1_epi64x(-1);
    __m256i lines = Splat(2);
    for (int j = 1; j <= 3; ++j) {
        const __m256i lineCr = Lowest(restCr);
        restCr = _mm256_xor_si256(restCr, lineCr);
        restStarts = _mm256_xor_si256(restStarts, lineStart);
        const __m256i nextStart = Lowest(restStarts);
        const __m256i cls = SymbolClass(tags, lineStart);
        symbolLine = _mm256_and_si256(symbolLine, _mm256_cmpgt_epi64(cls, lastClass));
        const __m256i crPlaces = _mm256_sub_epi64(_mm256_slli_epi64(lineStart, 14), _mm256_slli_epi64(lineStart, 4));
        const __m256i digitPlaces = _mm256_andnot_si256(MinusOne(_mm256_slli_epi64(lineStart, 3)), MinusOne(lineCr));
        const __m256i sound = _mm256_andnot_si256(NonZero(_mm256_and_si256(nonDigit, digitPlaces)),
                                                  NonZero(_mm256_and_si256(lineCr, crPlaces)));
        fault = _mm256_or_si256(fault, _mm256_andnot_si256(sound, symbolLine));
        lastClass = _mm256_blendv_epi8(lastClass, cls, symbolLine);
        lines = _mm256_sub_epi64(lines, symbolLine);
        end = _mm256_blendv_epi8(end, nextStart, symbolLine);
        lineStart = nextStart;
    }
    Store(out.end + n, end);
    Store(out.fault + n, fault);
    Store(out.lines + n, lines);
    // Linked: no fault, the end where the next record was placed, and
    // before column 60 (a placed next record has a bit, so the end too).
    const __m256i linked =
        _mm256_andnot_si256(_mm256_or_si256(fault, NonZero(_mm256_and_si256(end, Splat(~0ull << 60)))),
                            _mm256_andnot_si256(IsZero(end), _mm256_cmpeq_epi64(end, Load(in.next + n))));
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(linked)));
}

[[gnu::always_inline]] inline void JudgeEightRecordLines(const EightRecordLines& in, EightLinesJudged& out) {
    const unsigned low = JudgeFourRecordLines(in, 0, out);
    out.linked = low | JudgeFourRecordLines(in, 4, out) << 4;
}

}  // namespace lanes::avx2
LORVIK_AVX2_END
#endif

}  // namespace lorvik
