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
    explicit InputFailure(ErrorNumber nError, std::string strPath = {})
        : std::runtime_error("input failure " + std::to_string(nError) + (strPath.empty() ? "" : ": " + strPath)),
          osError(nError),
          strPath(std::move(strPath)) {}

    ErrorNumber osError;
    std::string strPath;
};

// The failure of a system call on strPath that set nErrno.
[[noreturn]] void ThrowSystemFailure(int nErrno, const std::string& strPath);

}  // namespace lorvik
