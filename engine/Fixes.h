// Applying the fixes an explanation or a diagnosis offers: the edits of the
// chosen fixes, checked not to overlap, applied to the data in one pass.
#pragma once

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

}  // namespace lorvik
