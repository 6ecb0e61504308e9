// A stand-in for the system calls whose open of a chosen file throws what a
// check that fails by itself may throw (no memory, a standard exception,
// something else), so that a test can see what a front end reports then.
// Every other call goes to the real system.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "base/SystemCalls.h"

namespace lorvik::test {

class ThrowingOpens : public SystemCalls {
public:
    // Opens of files whose path holds name call raise, which throws.
    ThrowingOpens(std::string name, std::function<void()> raise) : m_name(std::move(name)), m_raise(std::move(raise)) {}

    int Open(const char* path, int flags, mode_t mode) override {
        if (std::string(path).find(m_name) != std::string::npos) m_raise();
        return SystemCalls::Open(path, flags, mode);
    }

private:
    std::string m_name;
    std::function<void()> m_raise;
};

}  // namespace lorvik::test
