// The one shape of a failure of the program's input and output: the error
// number it ends in (numbered as the Windows system errors, see
// SystemError.h; 1223 when the user cancelled) and the path it concerns.
// Faults of the data are never failures: the rules report those.
#pragma once

#include <stdexcept>
#include <string>

#include "base/SystemError.h"

namespace lorvik {

class InputFailure : public std::runtime_error {
public:
    explicit InputFailure(ErrorNumber error, std::string path = {})
        : std::runtime_error("input failure " + std::to_string(CodeOf(error)) + (path.empty() ? "" : ": " + path)),
          osError(error),
          path(std::move(path)) {}

    ErrorNumber osError;
    std::string path;
};

// The failure of a system call on path that set errnoCode.
[[noreturn]] void ThrowSystemFailure(int errnoCode, const std::string& path);

}  // namespace lorvik
