// The usual symbol line, judged where the run loop reads it: its tag picked
// it, and it is sound with 1 to 10 digits after the tag and its CR. Any
// other goes to the symbol-line rule, which names its fault.
#pragma once

#include <cstddef>

#include "engine/LineBuffer.h"
#include "rules/FieldChecks.h"

namespace lorvik {

inline bool IsSoundSymbolLine(const CLineBuffer& line) {
    const std::size_t n = line.size();
    if (n < 5 || n > 14 || line.data()[n - 1] != '\r') return false;
    return (block::NonDigitBits(line.data(), 1) & block::Columns(3, static_cast<int>(n) - 1)) == 0;
}

}  // namespace lorvik
