#include "base/ByteSum.h"

namespace lorvik::detail {

#if LORVIK_AVX2
LORVIK_AVX2_BEGIN

// As ByteSumVectors: each 64-bit lane of a sum of absolute differences adds
// at most 8 * 255 a vector, so the lanes cannot overflow here.
std::uint64_t ByteSumAvx2(const char* data, std::size_t sizeValue) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i acc0 = zero;
    __m256i acc1 = zero;
    std::size_t i = 0;
    for (; i + 64 <= sizeValue; i += 64) {
        const auto* p = reinterpret_cast<const __m256i*>(data + i);
        acc0 = _mm256_add_epi64(acc0, _mm256_sad_epu8(_mm256_loadu_si256(p), zero));
        acc1 = _mm256_add_epi64(acc1, _mm256_sad_epu8(_mm256_loadu_si256(p + 1), zero));
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_add_epi64(acc0, acc1));
    // The last bytes, fewer than 64, as the SSE2 form takes them.
    return lanes[0] + lanes[1] + lanes[2] + lanes[3] + ByteSumVectors(data + i, sizeValue - i);
}

LORVIK_AVX2_END
#endif

}  // namespace lorvik::detail
