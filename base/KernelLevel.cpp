#include "base/KernelLevel.h"

#include <atomic>
#include <cstdlib>

#include "base/Simd.h"

namespace lorvik {

namespace {

bool ProcessorHasAvx2() {
#if LORVIK_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

// AVX2's, and the AVX-512 parts its forms use, with the registers' state
// saved by the system (which __builtin_cpu_supports asks too).
bool ProcessorHasAvx512() {
#if LORVIK_AVX512
    return ProcessorHasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
#else
    return false;
#endif
}

KernelLevel FindBestLevel() {
    if (ProcessorHasAvx512()) return KernelLevel::Avx512;
    if (ProcessorHasAvx2()) return KernelLevel::Avx2;
    return LORVIK_SSE2 ? KernelLevel::Sse2 : KernelLevel::Scalar;
}

// The level asked for by LORVIK_KERNELS, when it is available; else the best.
KernelLevel FirstLevel() {
    const KernelLevel best = BestKernelLevel();
    if (const char* pAsked = std::getenv("LORVIK_KERNELS")) {
        for (KernelLevel level : AvailableKernelLevels()) {
            if (KernelLevelName(level) == pAsked) return level;
        }
    }
    return best;
}

std::atomic<KernelLevel>& LevelInUse() {
    static std::atomic<KernelLevel> level{FirstLevel()};
    return level;
}

}  // namespace

std::string_view KernelLevelName(KernelLevel level) {
    switch (level) {
    case KernelLevel::Scalar: return "scalar";
    case KernelLevel::Sse2: return "sse2";
    case KernelLevel::Avx2: return "avx2";
    case KernelLevel::Avx512: return "avx512";
    }
    return "scalar";
}

KernelLevel BestKernelLevel() {
    static const KernelLevel best = FindBestLevel();
    return best;
}

std::vector<KernelLevel> AvailableKernelLevels() {
    std::vector<KernelLevel> levels{KernelLevel::Scalar};
    if (BestKernelLevel() >= KernelLevel::Sse2) levels.push_back(KernelLevel::Sse2);
    if (BestKernelLevel() >= KernelLevel::Avx2) levels.push_back(KernelLevel::Avx2);
    if (BestKernelLevel() >= KernelLevel::Avx512) levels.push_back(KernelLevel::Avx512);
    return levels;
}

KernelLevel KernelLevelInUse() { return LevelInUse().load(std::memory_order_relaxed); }

bool UseKernelLevel(KernelLevel level) {
    if (level > BestKernelLevel()) return false;
    LevelInUse().store(level, std::memory_order_relaxed);
    return true;
}

}  // namespace lorvik
