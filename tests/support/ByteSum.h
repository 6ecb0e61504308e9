// The byte sum of a data file as the protocol shows it: all its bytes added
// up modulo 65536. Written plainly, as the reference for the input's own
// fast sum.
#pragma once

#include <cstdint>
#include <string_view>

namespace lorvik::test {

inline std::uint16_t ByteSum(std::string_view bytes) {
    std::uint16_t sum = 0;
    for (unsigned char b : bytes) sum = static_cast<std::uint16_t>(sum + b);
    return sum;
}

}  // namespace lorvik::test
