// Runs of whole sound records found ahead of the check: a transaction
// record, its text line and its symbol lines in their order, each with
// nothing any rule would report, one record after the other. The check
// takes such a run in one step, with what its records add to the totals,
// where it would otherwise read and judge its lines one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/fast/SoundRun.h"
#include "rules/fast/SoundTransaction.h"

namespace lorvik {

// The run that begins at the line start nAt of the n bytes at p (at most
// 4 GiB), of at most nMaxRecords records; none when the record there is not
// sound. Returns where the line after the run begins (nAt for none).
std::size_t JudgeSoundRunAt(const char* p, std::size_t n, std::size_t nAt, const SoundRecordContext& header,
                            std::uint32_t nMaxRecords, SoundRun& run);

// The runs among the n bytes at p (at most 4 GiB), in order, appended to
// runs. A run begins at a line start the check also sees whatever came
// before: right after a CR, or after the LF that follows a CR. Only lines
// wholly inside the bytes, with the byte after them, go into a run.
void JudgeSoundRuns(const char* p, std::size_t n, const SoundRecordContext& header, std::vector<SoundRun>& runs);

}  // namespace lorvik
