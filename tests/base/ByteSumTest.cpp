// The byte sum of the copy loop against a byte-by-byte sum: every length and
// alignment around the vector and word widths, bytes of 0xFF (the largest
// load on the lanes), and a long run that wraps modulo 65536 many times.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "base/ByteSum.h"
#include "support/ByteSum.h"
#include "support/KernelLevels.h"

namespace lorvik {
namespace {

// Every way of computing it, each checked against the plain sum.
void ExpectAllAgree(const char* p, std::size_t n) {
    const std::uint16_t expected = test::ByteSum(std::string_view(p, n));
    EXPECT_EQ(ByteSum(p, n), expected) << "length " << n;
    EXPECT_EQ(static_cast<std::uint16_t>(detail::ByteSumWords(p, n)), expected) << "length " << n;
#if LORVIK_SSE2
    EXPECT_EQ(static_cast<std::uint16_t>(detail::ByteSumVectors(p, n)), expected) << "length " << n;
#endif
#if LORVIK_AVX2
    if (BestKernelLevel() >= KernelLevel::Avx2) {
        EXPECT_EQ(static_cast<std::uint16_t>(detail::ByteSumAvx2(p, n)), expected) << "length " << n;
    }
#endif
}

TEST(ByteSumTest, AgreesWithPlainSumForEveryLengthAndAlignment) {
    std::mt19937 random(7);
    std::string bytes(300, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string ones(300, '\xFF');
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t n = 0; n + offset <= 270; ++n) {
            ExpectAllAgree(bytes.data() + offset, n);
            ExpectAllAgree(ones.data() + offset, n);
        }
    }
}

TEST(ByteSumTest, LongRunsOfHighBytesWrapWithoutLosingCarries) {
    // 4 MiB and 7 bytes of 0xFF: far more than any lane holds unfolded.
    const std::string ones((4u << 20) + 7, '\xFF');
    const std::uint64_t exact = static_cast<std::uint64_t>(ones.size()) * 255;
    EXPECT_EQ(ByteSum(ones.data(), ones.size()), static_cast<std::uint16_t>(exact % 65536));
    EXPECT_EQ(detail::ByteSumWords(ones.data(), ones.size()), exact);
#if LORVIK_SSE2
    EXPECT_EQ(detail::ByteSumVectors(ones.data(), ones.size()), exact);
#endif
#if LORVIK_AVX2
    if (BestKernelLevel() >= KernelLevel::Avx2) {
        EXPECT_EQ(detail::ByteSumAvx2(ones.data(), ones.size()), exact);
    }
#endif
}

// The sum in use follows the kernel level in use.
TEST(ByteSumTest, EveryKernelLevelGivesTheSameSum) {
    std::mt19937 random(11);
    std::string bytes(70'000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::uint16_t expected = test::ByteSum(bytes);
    for (const KernelLevel level : AvailableKernelLevels()) {
        const test::ScopedKernelLevel use(level);
        EXPECT_EQ(ByteSum(bytes.data(), bytes.size()), expected) << KernelLevelName(level);
    }
}

}  // namespace
}  // namespace lorvik
