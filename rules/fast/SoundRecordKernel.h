// The stretch judge's loop over records, written once and compiled once for
// each kernel level: rules/fast/SoundStretches.cpp includes it inside each
// level's namespace (and, for AVX2, inside its target region), where
// `kernels` names that level's byte scans and kLinesClassified says whether
// a record's lines are judged from 64 classified bytes or line by line. It includes nothing itself, and
// everything it calls that is not a byte scan is the same for every level.
//
// No include guard: each inclusion is another level's copy.

// One sound record at line, with room for its transaction record and the
// byte after it (kWholeLineSpan): where the line after its last line
// begins, with its number of lines, or nullptr.
[[gnu::always_inline]] inline const char* SoundRecordAt(const char* line, const char* end,
                                                        const SoundRecordRules& rules, SoundRecord& sound,
                                                        std::uint32_t& nLines) {
    // The usual form has the tag and digits up to the CR in column 64, so
    // no CR before it: the record is read whole with its limit.
    const bool bForm = ((kernels::NonDigitBits(line, 4) & record::kFieldColumns) == 0) &
                       (line[record::kRecordLength - 1] == '\r') & SameBytes<3>(line, "BZ:");
    if (!bForm || !JudgeSoundTransaction(line, rules, sound)) return nullptr;
    const char* const next = line + record::kRecordLength + (line[record::kRecordLength] == '\n');
    if (end - next < kWholeLineSpan) return nullptr;
    if constexpr (kLinesClassified) {
        return SoundLinesIn(next, end, kernels::ClassifyLines(next), nLines);
    } else {
        return SoundLinesAt(next, end, nLines);
    }
}

std::size_t JudgeStretch(const char* p, std::size_t n, std::size_t nAt, const SoundRecordContext& header,
                         std::uint32_t nMaxRecords, SoundStretch& stretch) {
    const char* const end = p + n;
    const char* line = p + nAt;
    stretch = {};
    stretch.nAt = static_cast<std::uint32_t>(nAt);
    const SoundRecordRules rules(header);
    SoundRecord sound;
    std::uint32_t nLines = 0;
    RowSums sums;
    while (stretch.nRecords < nMaxRecords && end - line >= kWholeLineSpan) {
        const char* const next = SoundRecordAt(line, end, rules, sound, nLines);
        if (next == nullptr) break;
        stretch.nLastAt = static_cast<std::uint32_t>(line - p);
        stretch.nLines += nLines;
        ++stretch.nRecords;
        sums.Add(sound);
        if (sums.IsFull()) sums.FoldInto(stretch.rows);
        line = next;
    }
    sums.FoldInto(stretch.rows);
    // The amounts are never negative, so the saturating sum of the rows is
    // the saturating sum of the records.
    for (const RecapTotals& row : stretch.rows) stretch.all += row;
    stretch.nEnd = static_cast<std::uint32_t>(line - p);
    return stretch.nEnd;
}
