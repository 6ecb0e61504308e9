// Which vector instructions the fast kernels use. Every kernel has a plain
// scalar form that is compiled in every build and held to the same results
// by the tests; LORVIK_FORCE_SCALAR (the CMake option LORVIK_SCALAR) makes
// the scalar forms the ones in use, so that a whole build runs on them.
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
