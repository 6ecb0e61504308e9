/*
 * Prints the table's name and size and all eight lane indices to stderr, then aborts; compiled
 * only where the AVX2 forms are.
 */
#include "base/Simd.h"

#include <cstdio>
#include <cstdlib>

namespace lorvik::simd {

#if LORVIK_AVX2
void StopAtStrayIndex(const GatherTable& table, const std::int32_t (&indices)[8]) {
    std::fprintf(stderr, "lorvik: a gather from the table \"%s\" of %d entries was given the indices", table.name,
                 table.size);
    for (const std::int32_t index : indices) std::fprintf(stderr, " %d", index);
    std::fputs("\n", stderr);
    std::abort();
}
#endif

}  // namespace lorvik::simd
