// Applying the fixes an explanation or a diagnosis offers: the edits of the
// chosen fixes, checked not to overlap, applied to the data in one pass.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Diagnoses.h"
#include "engine/Fault.h"
#include "rules/Explanation.h"

namespace lorvik {

// The edits of every fix offered by the faults and the diagnoses, in the
// order of their offsets: the safe fixes, and the fixes to confirm too when
// withConfirmed is set. A fix whose edits overlap an edit already taken is
// left out whole.
std::vector<ByteEdit> ChosenEdits(std::span<const Fault> faults, std::span<const Diagnosis> diagnoses,
                                  bool withConfirmed);

// The data with the edits applied; the edits ordered by offset, disjoint and
// inside the data (otherwise std::invalid_argument).
std::string ApplyEdits(std::string_view data, std::span<const ByteEdit> edits);

// The edits that fall into the volume that begins at start and holds size
// bytes, with their offsets inside it. A deletion across a volume's end is
// cut at it; what is written goes where the edit begins (at the very end of
// the data: into the last volume).
std::vector<ByteEdit> EditsOfVolume(std::span<const ByteEdit> edits, std::int64_t start, std::int64_t size, bool last);

// The conversions of the whole data that the chosen fixes ask for (line
// ends, a code page), each once, in the order they apply: the code page
// first, then the line ends.
std::vector<DataConversion> ChosenConversions(std::span<const Fault> faults, std::span<const Diagnosis> diagnoses,
                                              bool withConfirmed);

// The data converted: each LF alone made CR LF, or each letter of the other
// code page that is a letter CP852 allows made that letter (anything else
// stays as it is).
std::string ConvertData(std::string_view data, DataConversion conversion);

// The data with the edits applied, then the conversions (a volume's own
// edits and the conversions of the whole data, for a copy volume by volume).
std::string FixedData(std::string_view data, std::span<const ByteEdit> edits,
                      std::span<const DataConversion> conversions);

// The corrected copy: the chosen edits applied, then the conversions.
std::string CorrectedData(std::string_view data, std::span<const Fault> faults, std::span<const Diagnosis> diagnoses,
                          bool withConfirmed);

}  // namespace lorvik
