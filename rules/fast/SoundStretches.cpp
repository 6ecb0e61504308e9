#include "rules/fast/SoundStretches.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/ByteScans.h"
#include "base/KernelLevel.h"
#include "rules/fast/SoundLines.h"
#include "rules/fast/SoundLinesLanes.h"
#include "rules/fast/SoundTransactionLanes.h"

namespace lorvik {

namespace {

// The limit the check reads a transaction record, a symbol line and
// whatever line follows a record with.
constexpr std::size_t kRecordLimit = record::kRecordLength;
// A line is judged here only with a whole read limit and the byte after it
// in the block: its CR, the LF that may follow and the vectors of the tests
// (PaddedView::kReadable bytes) are all inside.
constexpr std::ptrdiff_t kWholeLineSpan = static_cast<std::ptrdiff_t>(kRecordLimit) + 1;
static_assert(kWholeLineSpan >= static_cast<std::ptrdiff_t>(PaddedView::kReadable));

// The CR that ends a line read with the limit, or nullptr when the limit
// cuts the line first.
const char* LineEnd(const char* line, std::size_t limit) {
    const std::uint64_t inLimit = ~0ull >> (64 - limit);
    const std::uint64_t bits = scan::CrBits(line, static_cast<int>((limit + 15) / 16)) & inLimit;
    return bits == 0 ? nullptr : line + __builtin_ctzll(bits);
}

// The start of the line after the one ending in the CR at cr.
const char* After(const char* cr) { return cr[1] == '\n' ? cr + 2 : cr + 1; }

// The lines after a sound transaction record, one by one: its text line at
// next, and its symbol lines. Where the line after them begins, with the
// record's number of lines, or nullptr. For records whose lines do not fit
// the classified bytes of SoundLinesIn, and the levels that do not classify.
const char* SoundLinesAt(const char* next, const char* end, std::uint32_t& nLines) {
    const char* cr = LineEnd(next, static_cast<std::size_t>(kTextLineLimit));
    if (cr == nullptr || !IsSoundTextLine(PaddedView::Assume(next, static_cast<std::size_t>(cr - next + 1))))
        return nullptr;
    next = After(cr);
    nLines = 2;
    for (int nNext = 0;;) {
        // What follows must be seen whole to tell whether it is a symbol line.
        if (end - next < kWholeLineSpan) return nullptr;
        // A symbol tag has no CR, so the line is longer than the tag and the
        // tag alone tells a symbol line; any other line ends the record.
        const int nSymbol = SymbolOfTag(PaddedView::Assume(next, kRecordLimit));
        if (nSymbol < nNext || nSymbol >= kSymbolCount) return next;
        // A sound symbol line ends within 14 bytes; the line read with its
        // limit is that long.
        cr = LineEnd(next, static_cast<std::size_t>(kSymbolLineLimit));
        if (cr == nullptr || !IsSoundSymbolLine(PaddedView::Assume(next, static_cast<std::size_t>(cr - next + 1))))
            return nullptr;
        nNext = nSymbol + 1;
        next = After(cr);
        ++nLines;
    }
}

[[gnu::noinline]] const char* SoundLinesAtOutOfLine(const char* next, const char* end, std::uint32_t& nLines) {
    return SoundLinesAt(next, end, nLines);
}

// The same for the usual record, from its 64 bytes at next classified at
// once, without a branch on how many symbol lines it has or how long its
// lines are: the text line ends at the first CR, the k-th symbol line at
// the next, and the symbol lines are those whose tags follow in order.
// A record whose lines, with the tag of the line after them, run past the
// classified bytes is judged line by line. (Unused where only the scalar
// level is built.)
[[maybe_unused, gnu::always_inline]] inline const char* SoundLinesIn(const char* next, const char* end,
                                                                     const scan::LineBytes& bytes,
                                                                     std::uint32_t& nLines) {
    // A line starts after a CR, or after the LF right after it. Starts are
    // taken no further than kBeyond, where the line and its tag would not be
    // wholly classified; a place of kBeyond means none or too far.
    constexpr int kBeyond = 60;
    constexpr std::uint64_t kLast = 1ull << 63;
    std::uint64_t crs = bytes.cr;
    std::uint64_t starts = ((bytes.cr << 1) & ~bytes.lf) | ((bytes.cr << 2) & (bytes.lf << 1));
    // The CR of the text line and of the next three lines, and where the
    // line after each begins.
    int cr[4];
    int after[4];
    for (int j = 0; j < 4; ++j) {
        cr[j] = __builtin_ctzll(crs | kLast);
        after[j] = std::min(__builtin_ctzll(starts | kLast), kBeyond);
        crs &= crs - 1;
        starts &= starts - 1;
    }

    // The text line: its tag, 1 to 17 characters the table allows, its CR.
    bool bFault = (static_cast<unsigned>(cr[0] - 4) > 16u) | !SameBytes<3>(next, "TE:") |
                  ((bytes.nonText & scan::Columns(3, cr[0])) != 0);

    // The symbol lines: each with a tag after the last one's, 1 to 10
    // digits and its CR within 14 bytes.
    int nSymbols = 0;
    int nLast = -1;
    for (int j = 1; j <= kSymbolCount; ++j) {
        const int nAt = after[j - 1];
        // The tag as SymbolOfTag tells it, by three compares instead of a
        // lookup, which the compiler would follow with a branch.
        std::uint32_t word = 0;
        std::memcpy(&word, next + nAt, sizeof word);
        word &= 0xFFFFFFu;
        const int nSymbol = kSymbolCount - 3 * static_cast<int>(word == detail::kSymbolTagWords[0]) -
                            2 * static_cast<int>(word == detail::kSymbolTagWords[1]) -
                            static_cast<int>(word == detail::kSymbolTagWords[2]);
        const bool bSymbolLine = (nSymbols == j - 1) & (nSymbol > nLast) & (nSymbol < kSymbolCount);
        const bool bSound =
            (static_cast<unsigned>(cr[j] - nAt - 4) <= 9u) & ((bytes.nonDigit & scan::Columns(nAt + 3, cr[j])) == 0);
        bFault |= bSymbolLine & !bSound;
        nSymbols += bSymbolLine;
        nLast = bSymbolLine ? nSymbol : nLast;
    }

    const int nEnd = after[nSymbols];
    if (nEnd >= kBeyond) [[unlikely]]
        return SoundLinesAtOutOfLine(next, end, nLines);
    // The line after the record must be seen whole, as when read line by line.
    if (bFault || end - (next + nEnd) < kWholeLineSpan) return nullptr;
    nLines = 2 + static_cast<std::uint32_t>(nSymbols);
    return next + nEnd;
}

// The counts and sums of the rows of the recapitulation, by row and type,
// for up to kMostRecords records: an amount has at most 15 digits, so
// 8192 of them stay far inside the 64-bit range and are added without the
// saturating test of RecapTotals, which takes them over at the end.
class RowSums {
public:
    static constexpr std::uint32_t kMostRecords = 8192;
    static_assert(kMostRecords * 999'999'999'999'999.0 < 9.2e18);

    void Add(const SoundRecord& sound) {
        const std::size_t nAt = static_cast<std::size_t>(sound.row) * 2 + (sound.nType == 11);
        m_sums[nAt] += sound.llAmount;
        ++m_counts[nAt];
        ++m_nRecords;
    }
    bool IsFull() const { return m_nRecords == kMostRecords; }
    void FoldInto(std::array<RecapTotals, kRecapRowCount>& rows) {
        for (std::size_t i = 0; i < kRecapRowCount; ++i) {
            RecapTotals& row = rows[i];
            row.llSum32 = RecapTotals::SaturatingAdd(row.llSum32, m_sums[2 * i]);
            row.llSum11 = RecapTotals::SaturatingAdd(row.llSum11, m_sums[2 * i + 1]);
            row.nCount32 += m_counts[2 * i];
            row.nCount11 += m_counts[2 * i + 1];
        }
        *this = {};
    }

private:
    std::array<std::int64_t, 2 * kRecapRowCount> m_sums{};
    std::array<std::int64_t, 2 * kRecapRowCount> m_counts{};
    std::uint32_t m_nRecords = 0;
};

// The loop of each kernel level. Classifying 64 bytes of lines at once
// pays with AVX2 only: with SSE2 it takes twice the instructions, and the
// scalar and SSE2 loops measured faster judging the lines one by one.
namespace scalar {
namespace kernels = scan::scalar;
constexpr bool kLinesClassified = false;
#include "rules/fast/SoundRecordKernel.h"
}  // namespace scalar

#if LORVIK_SSE2
namespace sse2 {
namespace kernels = scan::sse2;
constexpr bool kLinesClassified = false;
#include "rules/fast/SoundRecordKernel.h"
}  // namespace sse2
#endif

#if LORVIK_AVX2
LORVIK_AVX2_BEGIN
namespace avx2 {
namespace kernels = scan::avx2;
constexpr bool kLinesClassified = true;
#define LORVIK_TRANSACTIONS_IN_LANES 1
#include "rules/fast/SoundRecordKernel.h"
#undef LORVIK_TRANSACTIONS_IN_LANES
}  // namespace avx2
LORVIK_AVX2_END
#endif

}  // namespace

std::size_t JudgeSoundStretchAt(const char* p, std::size_t n, std::size_t nAt, const SoundRecordContext& header,
                                std::uint32_t nMaxRecords, SoundStretch& stretch) {
    switch (KernelLevelInUse()) {
#if LORVIK_AVX2
    case KernelLevel::Avx2: return avx2::JudgeStretch(p, n, nAt, header, nMaxRecords, stretch);
#endif
#if LORVIK_SSE2
    case KernelLevel::Sse2: return sse2::JudgeStretch(p, n, nAt, header, nMaxRecords, stretch);
#endif
    default: return scalar::JudgeStretch(p, n, nAt, header, nMaxRecords, stretch);
    }
}

void FindSoundStretches(const char* p, std::size_t n, const SoundRecordContext& header,
                        std::vector<SoundStretch>& stretches) {
    const char* const end = p + n;
    // The bytes before the first CR belong to a line begun earlier.
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', n));
    while (cr != nullptr && end - cr >= kWholeLineSpan) {
        SoundStretch stretch;
        const std::size_t nEnd = JudgeSoundStretchAt(p, n, static_cast<std::size_t>(After(cr) - p), header,
                                                     std::numeric_limits<std::uint32_t>::max(), stretch);
        if (stretch.nRecords > 0) stretches.push_back(stretch);
        // On from the next line start after the one that ended the stretch.
        cr = static_cast<const char*>(std::memchr(p + nEnd, '\r', n - nEnd));
    }
}

}  // namespace lorvik
