#include "rules/fast/SoundStretches.h"

#include <cstring>
#include <limits>

#include "base/ByteScans.h"
#include "rules/fast/SoundLines.h"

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

// One sound record at line, with room for all its lines: where the line
// after it begins, or nullptr.
const char* SoundRecordAt(const char* line, const char* end, const SoundRecordContext& header, SoundRecord& sound,
                          std::uint32_t& nLines) {
    // The usual form has the tag and digits up to the CR in column 64, so
    // no CR before it: the record is read whole with its limit.
    const char* cr = line + record::kRecordLength - 1;
    if (*cr != '\r' || !HasUsualTransactionForm(line, record::kRecordLength) ||
        !JudgeSoundTransaction(line, header, sound)) {
        return nullptr;
    }
    const char* next = After(cr);
    if (end - next < kWholeLineSpan) return nullptr;
    cr = LineEnd(next, static_cast<std::size_t>(kTextLineLimit));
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

}  // namespace

std::size_t JudgeSoundStretchAt(const char* p, std::size_t n, std::size_t nAt, const SoundRecordContext& header,
                                std::uint32_t nMaxRecords, SoundStretch& stretch) {
    const char* const end = p + n;
    const char* line = p + nAt;
    stretch = {};
    stretch.nAt = static_cast<std::uint32_t>(nAt);
    SoundRecord sound;
    std::uint32_t nLines = 0;
    while (stretch.nRecords < nMaxRecords && end - line >= kWholeLineSpan) {
        const char* const next = SoundRecordAt(line, end, header, sound, nLines);
        if (next == nullptr) break;
        stretch.nLastAt = static_cast<std::uint32_t>(line - p);
        stretch.nLines += nLines;
        ++stretch.nRecords;
        stretch.all.Add(sound.nType, sound.llAmount);
        stretch.rows[static_cast<std::size_t>(sound.row)].Add(sound.nType, sound.llAmount);
        line = next;
    }
    stretch.nEnd = static_cast<std::uint32_t>(line - p);
    return stretch.nEnd;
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
