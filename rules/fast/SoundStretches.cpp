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

// The start of the line after the one ending in the CR at cr.
const char* After(const char* cr) { return cr[1] == '\n' ? cr + 2 : cr + 1; }

// A stretch being judged: begun at a transaction record, its records taken
// one after the other, ended where the line after the last begins. The rows
// of the recapitulation are counted and summed by row and type for up to
// kMostRecords records at a time: an amount has at most 15 digits, so 8192
// of them stay far inside the 64-bit range and are added without the
// saturating test of RecapTotals, which takes them over.
class OpenStretch {
public:
    static constexpr std::uint32_t kMostRecords = 8192;
    static_assert(kMostRecords * 999'999'999'999'999.0 < 9.2e18);

    OpenStretch(SoundStretch& stretch, std::size_t at) : m_stretch(stretch) {
        stretch = {};
        stretch.at = static_cast<std::uint32_t>(at);
    }

    // The sound record at at, with its number of lines.
    void Take(const SoundRecord& sound, std::size_t at, std::uint32_t lines) {
        TakeRow(sound.row, sound.type == 11, sound.amount);
        TakeBatch(1, lines, at);
    }

    // Records taken a batch at a time, of at most kMostBatch: the row, type
    // and amount of each, then the batch's number of records and lines and
    // where its last record begins.
    static constexpr std::uint32_t kMostBatch = 8;
    void TakeRow(RecapRow row, bool isPayment, std::int64_t amount) {
        TakeRowAndType(static_cast<std::uint32_t>(row) * 2 + isPayment, amount);
    }
    // The same by the row twice, plus 1 for a payment.
    void TakeRowAndType(std::uint32_t rowAndType, std::int64_t amount) {
        m_sums[rowAndType] += amount;
        ++m_counts[rowAndType];
    }
    void TakeBatch(std::uint32_t records, std::uint32_t lines, std::size_t lastAt) {
        m_lastAt = static_cast<std::uint32_t>(lastAt);
        m_lines += lines;
        m_records += records;
        // Folded before another batch could pass kMostRecords.
        m_unfolded += records;
        if (m_unfolded > kMostRecords - kMostBatch) Fold();
    }

    std::uint32_t Records() const { return m_records; }

    // Where the line after the stretch begins, endIndex; returns it.
    std::size_t End(std::size_t endIndex) {
        m_stretch.lastAt = m_lastAt;
        m_stretch.lines = m_lines;
        m_stretch.records = m_records;
        Fold();
        // The amounts are never negative, so the saturating sum of the rows
        // is the saturating sum of the records.
        for (const RecapTotals& row : m_stretch.rows) m_stretch.all += row;
        m_stretch.endIndex = static_cast<std::uint32_t>(endIndex);
        return endIndex;
    }

private:
    void Fold() {
        for (std::size_t i = 0; i < kRecapRowCount; ++i) {
            RecapTotals& row = m_stretch.rows[i];
            row.llSum32 = RecapTotals::SaturatingAdd(row.llSum32, m_sums[2 * i]);
            row.llSum11 = RecapTotals::SaturatingAdd(row.llSum11, m_sums[2 * i + 1]);
            row.nCount32 += m_counts[2 * i];
            row.nCount11 += m_counts[2 * i + 1];
        }
        m_sums = {};
        m_counts = {};
        m_unfolded = 0;
    }

    // Kept here while records are taken, where the compiler can hold them
    // in registers, and written to the stretch at its end.
    SoundStretch& m_stretch;
    std::uint32_t m_lastAt = 0;
    std::uint32_t m_lines = 0;
    std::uint32_t m_records = 0;
    std::array<std::int64_t, 2 * kRecapRowCount> m_sums{};
    std::array<std::int64_t, 2 * kRecapRowCount> m_counts{};
    std::uint32_t m_unfolded = 0;
};

// The loop of each kernel level. Judging records side by side pays with
// AVX2 (and AVX-512) only: with SSE2 the vectors hold half as many lanes
// and the gathers and 64-bit compares are missing, and the scalar and SSE2
// loops measured faster judging the records one by one.
namespace scalar {
namespace kernels = scan::scalar;
namespace sums = record::scalar;
#include "rules/fast/SoundRecordKernel.h"
}  // namespace scalar

#if LORVIK_SSE2
namespace sse2 {
namespace kernels = scan::sse2;
namespace sums = record::sse2;
#include "rules/fast/SoundRecordKernel.h"
}  // namespace sse2
#endif

// The levels above judge transactions eight side by side, both with AVX2's
// scans; the sums of a record stay SSE2's there: the lanes compute their
// own, and SSE2's serve a record judged alone. Each level opens its
// namespace with its processor features on and closes both after the loop.
#define LORVIK_TRANSACTIONS_IN_LANES 1
#define LORVIK_LANES_LEVEL_BEGIN(level, targetBegin) \
    targetBegin namespace level {                    \
        namespace kernels = scan::avx2;              \
        namespace sums = record::sse2;
#define LORVIK_LANES_LEVEL_END(targetEnd) \
    }                                     \
    targetEnd

#if LORVIK_AVX2
LORVIK_LANES_LEVEL_BEGIN(avx2, LORVIK_AVX2_BEGIN)
#include "rules/fast/SoundRecordKernel.h"
LORVIK_LANES_LEVEL_END(LORVIK_AVX2_END)
#endif

// The AVX2 loop again, compiled for AVX-512: the lanes keep AVX2's vectors
// of 32 bytes, but the whole loop, the lanes inlined into it, has twice the
// vector registers, so the lanes of transactions keep more of their windows
// in them instead of on the stack. The lines of each record are classified
// into AVX2's byte masks: compared into mask registers they take fewer
// instructions, but each record's place then waits longer for the one
// before, and the loop measured slower.
#if LORVIK_AVX512
LORVIK_LANES_LEVEL_BEGIN(avx512, LORVIK_AVX512_BEGIN)
#include "rules/fast/SoundRecordKernel.h"
LORVIK_LANES_LEVEL_END(LORVIK_AVX512_END)
#endif

#undef LORVIK_LANES_LEVEL_END
#undef LORVIK_LANES_LEVEL_BEGIN
#undef LORVIK_TRANSACTIONS_IN_LANES

}  // namespace

std::size_t JudgeSoundStretchAt(const char* p, std::size_t n, std::size_t at, const SoundRecordContext& header,
                                std::uint32_t maxRecords, SoundStretch& stretch) {
    switch (KernelLevelInUse()) {
#if LORVIK_AVX512
    case KernelLevel::Avx512: return avx512::JudgeStretch(p, n, at, header, maxRecords, stretch);
#endif
#if LORVIK_AVX2
    case KernelLevel::Avx2: return avx2::JudgeStretch(p, n, at, header, maxRecords, stretch);
#endif
#if LORVIK_SSE2
    case KernelLevel::Sse2: return sse2::JudgeStretch(p, n, at, header, maxRecords, stretch);
#endif
    default: return scalar::JudgeStretch(p, n, at, header, maxRecords, stretch);
    }
}

void FindSoundStretches(const char* p, std::size_t n, const SoundRecordContext& header,
                        std::vector<SoundStretch>& stretches) {
    const char* const end = p + n;
    // The bytes before the first CR belong to a line begun earlier.
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', n));
    while (cr != nullptr && end - cr >= kWholeLineSpan) {
        SoundStretch stretch;
        const std::size_t endIndex = JudgeSoundStretchAt(p, n, static_cast<std::size_t>(After(cr) - p), header,
                                                         std::numeric_limits<std::uint32_t>::max(), stretch);
        if (stretch.records > 0) stretches.push_back(stretch);
        // On from the next line start after the one that ended the stretch.
        cr = static_cast<const char*>(std::memchr(p + endIndex, '\r', n - endIndex));
    }
}

}  // namespace lorvik
