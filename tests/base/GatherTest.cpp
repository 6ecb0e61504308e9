// The one gather of the kernels: whatever the indices, it reads inside its
// table. A build made to find faults stops at an index outside it, naming
// the table; every other build takes the last entry instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/ByteRoom.h"
#include "base/KernelLevel.h"
#include "base/Simd.h"

namespace lorvik {
namespace {

#if LORVIK_AVX2

LORVIK_AVX2_BEGIN
void GatherEight(const simd::GatherTable& table, const std::int32_t (&indices)[8], std::int32_t (&out)[8]) {
    const __m256i got = simd::Gather(table, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(indices)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), got);
}
LORVIK_AVX2_END

// A table of n entries 1000 + i, against an inaccessible page at either edge.
struct GuardedTable {
    ByteRoom room;
    simd::GatherTable table;
    GuardedTable(std::int32_t n, ByteRoom::GuardAt edge)
        : room(ByteRoom::AgainstGuardPage(static_cast<std::size_t>(n) * 4, edge)),
          table{reinterpret_cast<const std::int32_t*>(room.data()), n, "test entries"} {
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t value = 1000 + i;
            std::memcpy(room.data() + 4 * i, &value, 4);
        }
    }
};

TEST(GatherTest, IndicesInsideTheTableGiveTheirEntries) {
    if (BestKernelLevel() < KernelLevel::Avx2) GTEST_SKIP() << "no AVX2 on this processor";
    const GuardedTable guarded(200, ByteRoom::GuardAt::End);
    const std::int32_t indices[8] = {0, 199, 1, 198, 100, 0, 7, 150};
    std::int32_t got[8];
    GatherEight(guarded.table, indices, got);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], 1000 + indices[i]) << "lane " << i;
}

// Indices beyond either edge, as bytes that are no digits make them.
TEST(GatherTest, IndicesOutsideTheTableNeverReadOutsideIt) {
    if (BestKernelLevel() < KernelLevel::Avx2) GTEST_SKIP() << "no AVX2 on this processor";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::int32_t indices[8] = {200, 28305, -1, -28305, 0, 1 << 30, INT32_MIN, 199};
    for (const ByteRoom::GuardAt edge : {ByteRoom::GuardAt::End, ByteRoom::GuardAt::Start}) {
        const GuardedTable guarded(200, edge);
        std::int32_t got[8];
#if LORVIK_CHECKED_GATHERS
        EXPECT_DEATH(GatherEight(guarded.table, indices, got),
                     "the table \"test entries\" of 200 entries was given the indices 200 28305 -1");
#else
        GatherEight(guarded.table, indices, got);
        const std::int32_t expected[8] = {1199, 1199, 1199, 1199, 1000, 1199, 1199, 1199};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], expected[i]) << "lane " << i;
#endif
    }
}

#endif

}  // namespace
}  // namespace lorvik
