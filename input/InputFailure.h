#pragma once

#include <cstdint>

namespace lorvik {

// A failed step of the input assembly, with the error number it ends in
// (1223 when the user cancelled; 0 for empty data).
struct InputFailure {
    std::uint32_t osError;
};

}  // namespace lorvik
