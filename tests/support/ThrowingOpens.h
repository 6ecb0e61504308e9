// A stand-in for the system calls whose open of a chosen file throws what a
// check that fails by itself may throw (no memory, a standard exception,
// something else), so that a test can see what a front end reports then.
// Every other call goes to the real system.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

// The ways a check can fail by itself, with the result every front end
// reports for each (the negative number is 0xE06D7363 held as a signed
// 32-bit value) and the start of the failure text written instead of the
// protocol.
struct CheckFailureCase {
    const char* what;
    std::function<void()> raise;
    std::int64_t result;
    const char* failureStart;
};
inline std::vector<CheckFailureCase> CheckFailureCases() {
    return {
        {"memory ran out", [] { throw std::bad_alloc(); }, 8, "Při zpracování souboru se vyskytla chyba 0x000000008"},
        {"a standard exception", [] { throw std::logic_error("broken"); }, 1,
         "Při zpracování souboru se vyskytla chyba 0x000000001"},
        {"no standard exception", [] { throw 42; }, -529697949,
         "Při zpracování souboru se vyskytla chyba 0x0E06D7363"},
    };
}

}  // namespace lorvik::test
