/*
 * Finds the widest usable kernel level once and keeps the level in use in one atomic shared by the
 * whole process. The first call that reaches LevelInUse sets it from LORVIK_KERNELS, or to the
 * best level when the variable gives no available name; after that only UseKernelLevel changes it.
 * An unavailable name is passed over silently there, so a caller learns of it only by asking
 * KernelLevelRequestProblem.
 */
#include "base/KernelLevel.h"

#include <atomic>
#include <cstdlib>
#include <optional>

#include "base/Simd.h"

namespace lorvik {

namespace {

bool ProcessorHasAvx2() {
#if LORVIK_AVX2
    // Fills in the processor data that the queries below read, in case a static initializer gets
    // here early.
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
    // ProcessorHasAvx2 has to come first, as it also prepares the data for the other queries.
    return ProcessorHasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
#else
    return false;
#endif
}

KernelLevel FindBestLevel() {
    // Widest first, because a processor that passes this test passes the AVX2 one too.
    if (ProcessorHasAvx512()) return KernelLevel::Avx512;
    if (ProcessorHasAvx2()) return KernelLevel::Avx2;
    return LORVIK_SSE2 ? KernelLevel::Sse2 : KernelLevel::Scalar;
}

const char* RequestedLevelName() {
    const char* asked = std::getenv("LORVIK_KERNELS");
    return asked != nullptr && *asked != '\0' ? asked : nullptr;
}

// The available level that name names.
std::optional<KernelLevel> AvailableLevelNamed(std::string_view name) {
    for (KernelLevel level : AvailableKernelLevels()) {
        if (KernelLevelName(level) == name) return level;
    }
    return std::nullopt;
}

// The level asked for by LORVIK_KERNELS, when it is available; else the best
// (the programs refuse to start with any other value).
KernelLevel FirstLevel() {
    const char* asked = RequestedLevelName();
    return asked ? AvailableLevelNamed(asked).value_or(BestKernelLevel()) : BestKernelLevel();
}

std::atomic<KernelLevel>& LevelInUse() {
    // Initialized once, even when several threads arrive together; later changes to the variable
    // have no effect on it.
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
    // Reached only by a value outside the enum.
    return "scalar";
}

KernelLevel BestKernelLevel() {
    static const KernelLevel best = FindBestLevel();
    return best;
}

std::vector<KernelLevel> AvailableKernelLevels() {
    std::vector<KernelLevel> levels{KernelLevel::Scalar};
    // These comparisons need the enum to run from narrowest to widest: a best level of Avx2 gives
    // scalar, sse2, avx2.
    if (BestKernelLevel() >= KernelLevel::Sse2) levels.push_back(KernelLevel::Sse2);
    if (BestKernelLevel() >= KernelLevel::Avx2) levels.push_back(KernelLevel::Avx2);
    if (BestKernelLevel() >= KernelLevel::Avx512) levels.push_back(KernelLevel::Avx512);
    return levels;
}

std::string KernelLevelRequestProblem() {
    const char* asked = RequestedLevelName();
    if (asked == nullptr || AvailableLevelNamed(asked)) return {};
    std::string problem = "LORVIK_KERNELS=";
    // At most 40 characters are shown, and a byte outside printable ASCII, such as a tab, becomes
    // '?', which keeps the message on one line.
    for (const char* p = asked; *p != '\0' && p - asked < 40; ++p) problem += *p >= 0x20 && *p < 0x7F ? *p : '?';
    problem += " names no kernel level of this program and processor; they are:";
    for (KernelLevel level : AvailableKernelLevels()) (problem += ' ') += KernelLevelName(level);
    return problem;
}

// Relaxed order is enough, since the level publishes no other data.
KernelLevel KernelLevelInUse() { return LevelInUse().load(std::memory_order_relaxed); }

bool UseKernelLevel(KernelLevel level) {
    if (level > BestKernelLevel()) return false;
    LevelInUse().store(level, std::memory_order_relaxed);
    return true;
}

}  // namespace lorvik
