// The kernels the stretch judge (and the byte sum) runs with, picked once
// when the program starts: the widest vectors this build and this processor
// both have. The variable LORVIK_KERNELS (scalar, sse2, avx2 or avx512) asks
// for a narrower level, and the tests set one with UseKernelLevel to hold
// each to the same results; neither can pick a level the build or the
// processor lacks. The programs refuse to start with a LORVIK_KERNELS that
// names no level available (KernelLevelRequestProblem).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lorvik {

enum class KernelLevel { Scalar, Sse2, Avx2, Avx512 };

std::string_view KernelLevelName(KernelLevel level);

// The widest level this build and this processor have.
KernelLevel BestKernelLevel();

// The levels this build and this processor have, narrowest first.
std::vector<KernelLevel> AvailableKernelLevels();

// Empty when LORVIK_KERNELS is unset or empty, or names an available level;
// otherwise what is wrong with it, a line of plain ASCII for the program to
// show before it ends.
std::string KernelLevelRequestProblem();

// The level in use: the best, or the available one LORVIK_KERNELS names.
KernelLevel KernelLevelInUse();

// Uses the level from now on, for every check in the process; false, and
// nothing changes, when it is not available. For tests and benchmarks.
bool UseKernelLevel(KernelLevel level);

}  // namespace lorvik
