// The byte sum of the joined data: every byte copied (0 to 255) added up
// modulo 65536. The protocol prints it after "CRC:". It is taken in the copy
// loop over every block, so it is computed a vector at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/KernelLevel.h"
#include "base/Simd.h"

namespace lorvik {

namespace detail {

// Eight bytes at a time: the even and the odd bytes of each word go into four
// 16-bit lanes, which are folded before they can overflow (128 words add at
// most 128 * 510 to a lane).
inline std::uint64_t ByteSumWords(const char* data, std::size_t byteCount) {
    constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    std::uint64_t total = 0;
    std::size_t i = 0;
    while (i + 8 <= byteCount) {
        std::uint64_t lanes = 0;
        for (int n = 0; n < 128 && i + 8 <= byteCount; ++n, i += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, sizeof word);
            lanes += (word & kLowBytes) + ((word >> 8) & kLowBytes);
        }
        total += (lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48);
    }
    for (; i < byteCount; ++i) total += static_cast<unsigned char>(data[i]);
    return total;
}

#if LORVIK_SSE2
// Sixteen bytes at a time: the sum of absolute differences against zero adds
// each half of a vector into a 64-bit lane, which cannot overflow here.
inline std::uint64_t ByteSumVectors(const char* data, std::size_t byteCount) {
    const __m128i zero = _mm_setzero_si128();
    __m128i acc0 = zero;
    __m128i acc1 = zero;
    std::size_t i = 0;
    for (; i + 64 <= byteCount; i += 64) {
        const auto* p = reinterpret_cast<const __m128i*>(data + i);
        acc0 = _mm_add_epi64(acc0, _mm_sad_epu8(_mm_loadu_si128(p), zero));
        acc1 = _mm_add_epi64(acc1, _mm_sad_epu8(_mm_loadu_si128(p + 1), zero));
        acc0 = _mm_add_epi64(acc0, _mm_sad_epu8(_mm_loadu_si128(p + 2), zero));
        acc1 = _mm_add_epi64(acc1, _mm_sad_epu8(_mm_loadu_si128(p + 3), zero));
    }
    for (; i + 16 <= byteCount; i += 16) {
        acc0 = _mm_add_epi64(acc0, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), zero));
    }
    const __m128i acc = _mm_add_epi64(acc0, acc1);
    std::uint64_t halves[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(halves), acc);
    std::uint64_t total = halves[0] + halves[1];
    for (; i < byteCount; ++i) total += static_cast<unsigned char>(data[i]);
    return total;
}
#endif

#if LORVIK_AVX2
// Thirty-two bytes at a time, the same way (base/ByteSum.cpp); only where
// the processor has AVX2.
std::uint64_t ByteSumAvx2(const char* data, std::size_t byteCount);
#endif

}  // namespace detail

// The form of the kernel level in use, as the stretch judge's: the scalar
// level uses no vectors.
inline std::uint16_t ByteSum(const char* data, std::size_t byteCount) {
    const KernelLevel level = KernelLevelInUse();
#if LORVIK_AVX2
    if (level >= KernelLevel::Avx2) return static_cast<std::uint16_t>(detail::ByteSumAvx2(data, byteCount));
#endif
#if LORVIK_SSE2
    if (level >= KernelLevel::Sse2) return static_cast<std::uint16_t>(detail::ByteSumVectors(data, byteCount));
#endif
    (void)level;
    return static_cast<std::uint16_t>(detail::ByteSumWords(data, byteCount));
}

}  // namespace lorvik
