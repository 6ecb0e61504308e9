// Which vector instructions the fast kernels use. Every kernel has a plain
// scalar form that is compiled in every build and held to the same results
// by the tests; LORVIK_FORCE_SCALAR (the CMake option LORVIK_SCALAR) makes
// the scalar forms the ones in use, so that a whole build runs on them.
//
// Two kinds of choice:
//   - SSE2 is part of every x86-64 processor: where the compiler has it, the
//     SSE2 forms are chosen when the program is built (LORVIK_KERNELS);
//   - AVX2 is not: its forms are compiled into the same program, inside a
//     region of their own (LORVIK_AVX2_BEGIN ... LORVIK_AVX2_END) that only
//     they use, and picked when the program starts if the processor has it
//     (base/KernelLevel.h). Nothing outside such a region is compiled for
//     AVX2, so the program still runs on a processor without it.
#pragma once

#if defined(__SSE2__) && !defined(LORVIK_FORCE_SCALAR)
#define LORVIK_SSE2 1
#include <emmintrin.h>
#else
#define LORVIK_SSE2 0
#endif

// The namespace of the kernels in use: each kernel's forms live in the
// namespaces sse2 and scalar, and `namespace active = LORVIK_KERNELS;` picks.
#if LORVIK_SSE2
#define LORVIK_KERNELS sse2
#else
#define LORVIK_KERNELS scalar
#endif

// The AVX2 forms: with GCC or Clang on x86-64, whatever the target the build
// names. Every function defined between LORVIK_AVX2_BEGIN and LORVIK_AVX2_END
// may use AVX2 (and BMI1, BMI2, POPCNT, which every processor with
// AVX2 we pick it on has too; the start-up check asks for each); such a
// function must only be called once that check said yes. Headers are
// included before a region, never inside one.
#if LORVIK_SSE2 && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LORVIK_AVX2 1
#include <immintrin.h>
// A region whose functions are compiled for the named processor features
// (a string literal, as the compiler's target attribute takes it).
#define LORVIK_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define LORVIK_TARGET_BEGIN(features) \
    LORVIK_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define LORVIK_TARGET_END LORVIK_PRAGMA(clang attribute pop)
#else
#define LORVIK_TARGET_BEGIN(features) LORVIK_PRAGMA(GCC push_options) LORVIK_PRAGMA(GCC target(features))
#define LORVIK_TARGET_END LORVIK_PRAGMA(GCC pop_options)
#endif
#define LORVIK_AVX2_BEGIN LORVIK_TARGET_BEGIN("avx2,bmi,bmi2,popcnt")
#define LORVIK_AVX2_END LORVIK_TARGET_END
#else
#define LORVIK_AVX2 0
#endif

// The AVX-512 forms: AVX2's, plus the 512-bit vectors with byte and word
// elements (AVX-512BW), the 256-bit forms of the new instructions (VL) and
// DQ, in a region of their own in the same way, picked when the processor
// has every one of them. Code compiled there has twice the vector registers
// (ymm16 to ymm31) for AVX2's vectors of 32 bytes.
#if LORVIK_AVX2
#define LORVIK_AVX512 1
#define LORVIK_AVX512_BEGIN LORVIK_TARGET_BEGIN("avx2,bmi,bmi2,popcnt,avx512f,avx512bw,avx512vl,avx512dq")
#define LORVIK_AVX512_END LORVIK_TARGET_END
#else
#define LORVIK_AVX512 0
#endif

// Whether every gather checks each lane's index against its table and stops
// the program with a report when one lies outside (LORVIK_CHECKED_GATHERS,
// the CMake option of the same name; on in debug, sanitizer and fuzz builds).
// A kernel bounds its indices itself, so the check finds a kernel whose
// bound is wrong; every other build keeps each index inside its table by
// clamping it, silently, so that no bytes of the data can make a gather read
// outside its table.
#ifndef LORVIK_CHECKED_GATHERS
#define LORVIK_CHECKED_GATHERS 0
#endif

#if LORVIK_AVX2
#include <cstdint>

namespace lorvik::simd {

// A table of 32-bit entries that lanes look up by gathers: its entries, how
// many there are, and its name for the report of a stray index.
struct GatherTable {
    const std::int32_t* entries;
    std::int32_t size;
    const char* name;
};

// Reports the eight indices of which one was outside the table, and stops
// the program (base/Simd.cpp).
[[noreturn, gnu::cold]] void StopAtStrayIndex(const GatherTable& table, const std::int32_t (&indices)[8]);

LORVIK_AVX2_BEGIN

// A constant the compiler may not make again where it is used: it is made
// once, where a loop that uses it begins, and kept in a register or read
// from where it was stored, instead of being built from its bytes again
// (two or three instructions) at every use.
[[gnu::always_inline]] inline __m256i Kept(__m256i v) {
    __asm__("" : "+x"(v));
    return v;
}

// The only gather of the kernels: the entries of table at the eight lanes'
// indices. An index outside the table (a negative one too, as an unsigned
// number it is large) is clamped to the last entry, or stops a checked build.
[[gnu::always_inline]] inline __m256i Gather(const GatherTable& table, __m256i indices) {
    const __m256i bounded = _mm256_min_epu32(indices, _mm256_set1_epi32(table.size - 1));
#if LORVIK_CHECKED_GATHERS
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(bounded, indices)) != -1) {
        alignas(32) std::int32_t lanes[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), indices);
        StopAtStrayIndex(table, lanes);
    }
#endif
    return _mm256_i32gather_epi32(table.entries, bounded, 4);
}

LORVIK_AVX2_END

}  // namespace lorvik::simd
#endif
