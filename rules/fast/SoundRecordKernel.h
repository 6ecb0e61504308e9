// The stretch judge's loop over records, written once and compiled once for
// each kernel level: rules/fast/SoundStretches.cpp includes it inside each
// level's namespace (and, for AVX2, inside its target region), where
// `kernels` names that level's byte scans and LORVIK_TRANSACTIONS_IN_LANES
// (a macro, as only AVX2 has the lanes) says whether records are judged
// eight side by side or one by one. It includes nothing itself, and
// everything it calls that is not a byte scan or a judge in lanes is the
// same for every level.
//
// No include guard: each inclusion is another level's copy.

// The line after a transaction record's line.
[[gnu::always_inline]] inline const char* TextLineOf(const char* line) {
    return line + record::kRecordLength + (line[record::kRecordLength] == '\n');
}

#if LORVIK_TRANSACTIONS_IN_LANES

// Records taken eight at a time, their transaction records judged side by
// side. Where each record begins is found ahead, as the next "BZ:" line in
// the 64 classified bytes after the one before, so that finding the next
// record does not wait for the judgement of this one's lines; a record
// counts only where the lines of the one before end. The stretch ends at
// the first record whose lines or fields are not sound.
std::size_t JudgeStretch(const char* p, std::size_t n, std::size_t nAt, const SoundRecordContext& header,
                         std::uint32_t nMaxRecords, SoundStretch& stretch) {
    constexpr std::uint32_t kLanes = 8;
    const char* const end = p + n;
    const char* line = p + nAt;
    OpenStretch open(stretch, nAt);
    const lanes::LaneRules laneRules{SoundRecordRules(header)};
    while (open.Records() < nMaxRecords) {
        // Where up to eight records begin, and their lines classified.
        const std::uint32_t nRoom = std::min(kLanes, nMaxRecords - open.Records());
        const char* starts[kLanes];
        const char* texts[kLanes];
        lanes::EightRecordLines recordLines;
        std::uint32_t nPlaced = 0;
        for (const char* start = line; nPlaced < nRoom && start != nullptr && end - start >= kWholeLineSpan;) {
            const char* const text = TextLineOf(start);
            if (end - text < kWholeLineSpan) break;
            const scan::LineBytes bytes = kernels::ClassifyLines(text);
            recordLines.Set(static_cast<int>(nPlaced), bytes, SameBytes<3>(text, "TE:"));
            starts[nPlaced] = start;
            texts[nPlaced] = text;
            ++nPlaced;
            // A "BZ:" right after a CR or LF; not at the text line's place.
            const std::uint64_t tags = bytes.recordTags & ((bytes.cr | bytes.lf) << 1) & ~1ull;
            start = tags != 0 ? text + __builtin_ctzll(tags) : nullptr;
        }
        if (nPlaced == 0) break;
        lanes::EightLinesJudged linesJudged;
        lanes::avx2::JudgeEightRecordLines(recordLines, linesJudged);

        // Of these, the records with sound lines, each where the one before
        // ends; their places from the first, which keeps them small. Their
        // transaction records are judged next, the usual form among the rest.
        alignas(32) std::int32_t at[kLanes] = {};
        std::uint32_t lines[kLanes];
        std::uint32_t nFound = 0;
        const char* next = line;
        for (; nFound < nPlaced && starts[nFound] == next; ++nFound) {
            const int i = static_cast<int>(nFound);
            const int nEnd = linesJudged.EndColumn(i);
            const char* after = nullptr;
            if (nEnd == lanes::EightLinesJudged::kNotHere) {
                after = SoundLinesAtOutOfLine(texts[nFound], end, lines[nFound]);
            } else if (linesJudged.fault[nFound] == 0 && end - (texts[nFound] + nEnd) >= kWholeLineSpan) {
                after = texts[nFound] + nEnd;
                lines[nFound] = 2 + static_cast<std::uint32_t>(linesJudged.symbols[nFound]);
            }
            if (after == nullptr) break;
            at[nFound] = static_cast<std::int32_t>(next - line);
            next = after;
        }
        if (nFound == 0) break;

        lanes::EightJudged judged;
        lanes::avx2::JudgeEightTransactions(line, at, laneRules, judged);
        // Lanes not filled judged the first record again and count for nothing.
        const std::uint32_t nSound = std::min(nFound, static_cast<std::uint32_t>(__builtin_ctz(~judged.nSound)));
        for (std::uint32_t i = 0; i < nSound; ++i) {
            const char* const record = line + at[i];
            open.Take({record[record::kType] == '1' ? 11 : 32, judged.Amount(static_cast<int>(i)),
                       static_cast<RecapRow>(judged.row[i])},
                      static_cast<std::size_t>(record - p), lines[i]);
        }
        if (nSound < nFound) {
            line += at[nSound];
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
                                                        std::uint32_t& nLines) {
    if (!HasUsualFormAt(line) || !JudgeSoundTransaction(line, rules, sound)) return nullptr;
    const char* const next = TextLineOf(line);
    if (end - next < kWholeLineSpan) return nullptr;
    return SoundLinesAt(next, end, nLines);
}

std::size_t JudgeStretch(const char* p, std::size_t n, std::size_t nAt, const SoundRecordContext& header,
                         std::uint32_t nMaxRecords, SoundStretch& stretch) {
    const char* const end = p + n;
    const char* line = p + nAt;
    OpenStretch open(stretch, nAt);
    const SoundRecordRules rules(header);
    SoundRecord sound;
    std::uint32_t nLines = 0;
    while (open.Records() < nMaxRecords && end - line >= kWholeLineSpan) {
        const char* const next = SoundRecordAt(line, end, rules, sound, nLines);
        if (next == nullptr) break;
        open.Take(sound, static_cast<std::size_t>(line - p), nLines);
        line = next;
    }
    return open.End(static_cast<std::size_t>(line - p));
}

#endif
