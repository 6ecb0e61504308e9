// Stretches of whole sound records found ahead of the check: a transaction
// record, its text line and its symbol lines in their order, each with
// nothing any rule would report, one record after the other. The check
// takes such a stretch in one step, with what its records add to the totals,
// where it would otherwise read and judge its lines one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rules/fast/SoundStretch.h"
#include "rules/fast/SoundTransaction.h"

namespace lorvik {

// The stretch that begins at the line start at of the n bytes at p (at most
// 4 GiB), of at most maxRecords records; none when the record there is not
// sound. Returns where the line after the stretch begins (at for none).
std::size_t JudgeSoundStretchAt(const char* p, std::size_t n, std::size_t at, const SoundRecordContext& header,
                                std::uint32_t maxRecords, SoundStretch& stretch);

// The stretches among the n bytes at p (at most 4 GiB), in order, appended to
// stretches. A stretch begins at a line start the check also sees whatever came
// before: right after a CR, or after the LF that follows a CR. Only lines
// wholly inside the bytes, with the byte after them, go into a stretch.
void FindSoundStretches(const char* p, std::size_t n, const SoundRecordContext& header,
                        std::vector<SoundStretch>& stretches);

}  // namespace lorvik
