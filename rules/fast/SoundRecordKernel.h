// The stretch judge's loop over records, written once and compiled once for
// each kernel level: rules/fast/SoundStretches.cpp includes it inside each
// level's namespace (and, for AVX2, inside its target region). It includes
// nothing itself; what it takes from the file that includes it:
//   kernels    the level's byte scans (a namespace of base/ByteScans.h);
//   sums       the level's weighted sums of a record (of SoundTransaction.h);
//   LORVIK_TRANSACTIONS_IN_LANES   1 where records are judged eight side by
//              side (only AVX2 has the lanes), else records one by one;
//   OpenStretch, After, kWholeLineSpan, kRecordLimit   the stretch being
//              judged, the start of the line after a CR, and the room a line
//              needs to be judged here, the same for every level.
// Everything else it calls is the same for every level and takes the
// level's scans as arguments, so that the scalar level uses no vectors.
//
// No include guard: each inclusion is another level's copy.

// The CR that ends a line read with the limit, or nullptr when the limit
// cuts the line first.
[[gnu::always_inline]] inline const char* LineEnd(const char* line, std::size_t limit) {
    const std::uint64_t inLimit = ~0ull >> (64 - limit);
    const std::uint64_t bits = kernels::CrBits(line, static_cast<int>((limit + 15) / 16)) & inLimit;
    return bits == 0 ? nullptr : line + __builtin_ctzll(bits);
}

// The lines after a sound transaction record, one by one: its text line at
// next, and its symbol lines. Where the line after them begins, with the
// record's number of lines, or nullptr. Room for a line and the byte after
// it (kWholeLineSpan) at next. On the AVX2 level, for the records whose
// lines do not fit the 64 classified bytes it judges them from
// (rules/fast/SoundLinesLanes.h).
inline const char* SoundLinesAt(const char* next, const char* end, std::uint32_t& lines) {
    const char* cr = LineEnd(next, static_cast<std::size_t>(kTextLineLimit));
    if (cr == nullptr || !IsSoundTextLineBy(PaddedView::Assume(next, static_cast<std::size_t>(cr - next + 1)),
                                            kernels::NonPlainTextBits(next, 2)))
        return nullptr;
    next = After(cr);
    lines = 2;
    for (int nextIndex = 0;;) {
        // What follows must be seen whole to tell whether it is a symbol line.
        if (end - next < kWholeLineSpan) return nullptr;
        // A symbol tag has no CR, so the line is longer than the tag and the
        // tag alone tells a symbol line; any other line ends the record.
        const int symbol = SymbolOfTag(PaddedView::Assume(next, kRecordLimit));
        if (symbol < nextIndex || symbol >= kSymbolCount) return next;
        // A sound symbol line ends within 14 bytes; the line read with its
        // limit is that long.
        cr = LineEnd(next, static_cast<std::size_t>(kSymbolLineLimit));
        if (cr == nullptr || !IsSoundSymbolLineBy(PaddedView::Assume(next, static_cast<std::size_t>(cr - next + 1)),
                                                  kernels::NonDigitBits(next, 1)))
            return nullptr;
        nextIndex = symbol + 1;
        next = After(cr);
        ++lines;
    }
}

// The line after a transaction record's line.
[[gnu::always_inline]] inline const char* TextLineOf(const char* line) {
    return line + record::kRecordLength + (line[record::kRecordLength] == '\n');
}

#if LORVIK_TRANSACTIONS_IN_LANES

// TextLineOf for the records placed one after the other: each record is placed
// from where the one before it was, so that the time to the next is the time
// from each record's place to the next one's. The usual CR LF is taken as
// given and a CR alone mended by a branch that the processor predicts, so
// that the test of the byte after the CR is not on that path.
[[gnu::always_inline]] inline const char* PlacedTextLineOf(const char* line) {
    const char* text = line + record::kRecordLength + 1;
    if (line[record::kRecordLength] != '\n') [[unlikely]] {
        // Kept a branch: the compiler would otherwise make it a select on
        // the byte, back on the path.
        asm volatile("" : "+r"(text));
        --text;
    }
    return text;
}

// Out of the loop: few records' lines need it.
[[gnu::noinline]] const char* SoundLinesAtOutOfLine(const char* next, const char* end, std::uint32_t& lines) {
    return SoundLinesAt(next, end, lines);
}

// Records taken eight at a time, their transaction records judged side by
// side. Where each record begins is found ahead, as the next "BZ:" line in
// the 64 classified bytes after the one before, so that finding the next
// record does not wait for the judgement of this one's lines; a record
// counts only where the lines of the one before end. The stretch ends at
// the first record whose lines or fields are not sound.
std::size_t JudgeStretch(const char* p, std::size_t n, std::size_t offset, const SoundRecordContext& header,
                         std::uint32_t maxRecords, SoundStretch& stretch) {
    constexpr std::uint32_t kLanes = 8;
    const char* const end = p + n;
    const char* line = p + offset;
    OpenStretch open(stretch, offset);
    const lanes::LaneRules laneRules{SoundRecordRules(header)};
    const kernels::LineClassifier classifier;
    while (open.Records() < maxRecords) {
        // Where up to eight records begin, from the first, which keeps the
        // numbers small, and their lines classified.
        const std::uint32_t room = std::min(kLanes, maxRecords - open.Records());
        alignas(32) std::int32_t at[kLanes] = {};
        const char* texts[kLanes];
        lanes::EightRecordLines recordLines;
        std::uint32_t placed = 0;
        for (const char* start = line; placed < room && start != nullptr && end - start >= kWholeLineSpan;) {
            const char* const text = PlacedTextLineOf(start);
            if (end - text < kWholeLineSpan) break;
            const scan::LineBytes bytes = classifier.Classify(text);
            // The first line after the text line that begins as "BZ:" does:
            // the record's lines end there when it is the next record, and
            // its judgement holds it to the whole tag.
            const std::uint64_t tags = bytes.recordLetter & ((bytes.cr | bytes.lf) << 1) & ~1ull;
            recordLines.Set(static_cast<int>(placed), bytes, text, tags & (0 - tags));
            at[placed] = static_cast<std::int32_t>(start - line);
            texts[placed] = text;
            ++placed;
            start = tags != 0 ? text + __builtin_ctzll(tags) : nullptr;
        }
        if (placed == 0) break;
        lanes::EightLinesJudged linesJudged;
        lanes::avx2::JudgeEightRecordLines(recordLines, linesJudged);

        // Of these, the records with sound lines, each where the one before
        // ends. Those whose lines end where the next one was placed are
        // taken at once; from the first that does not, and at the last
        // placed, whose next one was not, record by record. Their transaction
        // records are judged next, the usual form among the rest; lanes not
        // taken count for nothing.
        std::uint32_t found = std::min(placed - 1, static_cast<std::uint32_t>(__builtin_ctz(~linesJudged.linked)));
        const char* next = line + at[found];
        for (; found < placed && line + at[found] == next; ++found) {
            const int i = static_cast<int>(found);
            const int endIndex = linesJudged.EndColumn(i);
            const char* after = nullptr;
            if (endIndex == lanes::EightLinesJudged::kNotHere) {
                std::uint32_t lineCount = 0;
                after = SoundLinesAtOutOfLine(texts[found], end, lineCount);
                linesJudged.lines[found] = lineCount;
            } else if (linesJudged.fault[found] == 0 && end - (texts[found] + endIndex) >= kWholeLineSpan) {
                after = texts[found] + endIndex;
            }
            if (after == nullptr) break;
            next = after;
        }
        if (found == 0) break;

        lanes::EightJudged judged;
        lanes::avx2::JudgeEightTransactions(line, at, laneRules, judged);
        const std::uint32_t soundCount = std::min(found, static_cast<std::uint32_t>(__builtin_ctz(~judged.soundCount)));
        if (soundCount == 0) break;
        std::uint64_t lineCount = 0;
        for (std::uint32_t i = 0; i < soundCount; ++i) {
            open.TakeRowAndType(static_cast<std::uint32_t>(judged.rowAndType[i]), judged.amount[i]);
            lineCount += linesJudged.lines[i];
        }
        open.TakeBatch(soundCount, static_cast<std::uint32_t>(lineCount),
                       static_cast<std::size_t>(line + at[soundCount - 1] - p));
        if (soundCount < found) {
            line += at[soundCount];
            break;
        }
        // On from where the last record's lines end: the next record, or a
        // line the next round finds is none.
        line = next;
    }
    return open.End(static_cast<std::size_t>(line - p));
}

#else

// The usual form of a transaction record: the tag and digits up to the CR
// in column 64, so no CR before it (the record is read whole with its
// limit). Room for the record and the byte after it (kWholeLineSpan).
[[gnu::always_inline]] inline bool HasUsualFormAt(const char* line) {
    return ((kernels::NonDigitBits(line, 4) & record::kFieldColumns) == 0) & (line[record::kRecordLength - 1] == '\r') &
           SameBytes<3>(line, "BZ:");
}

// One sound record at line, with room for its transaction record and the
// byte after it (kWholeLineSpan): where the line after its last line
// begins, with its number of lines, or nullptr.
[[gnu::always_inline]] inline const char* SoundRecordAt(const char* line, const char* end,
                                                        const SoundRecordRules& rules, SoundRecord& sound,
                                                        std::uint32_t& lines) {
    if (!HasUsualFormAt(line) || !JudgeSoundTransactionBy(line, rules, sums::ClientAccountSums(line + record::kPrefix),
                                                          sums::SpecificSymbolSum(line), sound))
        return nullptr;
    const char* const next = TextLineOf(line);
    if (end - next < kWholeLineSpan) return nullptr;
    return SoundLinesAt(next, end, lines);
}

std::size_t JudgeStretch(const char* p, std::size_t n, std::size_t offset, const SoundRecordContext& header,
                         std::uint32_t maxRecords, SoundStretch& stretch) {
    const char* const end = p + n;
    const char* line = p + offset;
    OpenStretch open(stretch, offset);
    const SoundRecordRules rules(header);
    SoundRecord sound;
    std::uint32_t lines = 0;
    while (open.Records() < maxRecords && end - line >= kWholeLineSpan) {
        const char* const next = SoundRecordAt(line, end, rules, sound, lines);
        if (next == nullptr) break;
        open.Take(sound, static_cast<std::size_t>(line - p), lines);
        line = next;
    }
    return open.End(static_cast<std::size_t>(line - p));
}

#endif
