// The kernel levels of the stretch judge in tests: each level this build and
// this processor have is run in turn and held to the same results.
#pragma once

#include <stdexcept>
#include <string>

#include "base/KernelLevel.h"

namespace lorvik::test {

// Uses a level while it lives, then the one in use before.
class ScopedKernelLevel {
public:
    explicit ScopedKernelLevel(KernelLevel level) : m_before(KernelLevelInUse()) {
        if (!UseKernelLevel(level)) throw std::logic_error("kernel level not available: " + LevelName(level));
    }
    ~ScopedKernelLevel() { UseKernelLevel(m_before); }
    ScopedKernelLevel(const ScopedKernelLevel&) = delete;
    ScopedKernelLevel& operator=(const ScopedKernelLevel&) = delete;

    static std::string LevelName(KernelLevel level) { return std::string(KernelLevelName(level)); }

private:
    KernelLevel m_before;
};

}  // namespace lorvik::test
