#include "base/ByteSum.h"

namespace lorvik::detail {

#if LORVIK_AVX2
LORVIK_AVX2_BEGIN

// As ByteSumVectors: each 64-bit lane of a sum of absolute differences adds
// at most 8 * 255 a vector, so the lanes cannot overflow here. Four vectors
// a round, summed in pairs before they join the total, so that a round waits
// on the one before it only once.
std::uint64_t ByteSumAvx2(const char* data, std::size_t size) {
    const __m256i zero = _mm256_setzero_si256();
    const auto sumOf = [zero](const __m256i* p) { return _mm256_sad_epu8(_mm256_loadu_si256(p), zero); };
    __m256i total = zero;
    std::size_t done = 0;
    for (; done + 128 <= size; done += 128) {
        const auto* p = reinterpret_cast<const __m256i*>(data + done);
        const __m256i front = _mm256_add_epi64(sumOf(p), sumOf(p + 1));
        const __m256i back = _mm256_add_epi64(sumOf(p + 2), sumOf(p + 3));
        total = _mm256_add_epi64(total, _mm256_add_epi64(front, back));
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), total);
    // The last bytes, fewer than 128, as the SSE2 form takes them.
    return lanes[0] + lanes[1] + lanes[2] + lanes[3] + ByteSumVectors(data + done, size - done);
}

LORVIK_AVX2_END
#endif

}  // namespace lorvik::detail
