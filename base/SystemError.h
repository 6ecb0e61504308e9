// Error numbers of the program. Batch jobs see the same numbers on every
// platform, so failures are numbered as the Windows system error codes:
// 2 file not found, 3 path not found, 5 access denied, 80 file exists,
// 87 invalid parameter, 112 disk full, 1223 cancelled, and so on.
#pragma once

#include <cstdint>
#include <string>

namespace lorvik {

inline constexpr int kErrorSuccess = 0;
// A failure of the program itself (memory, a broken invariant), not of the
// input or the output.
inline constexpr int kErrorProgramFailure = 1;
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorGeneralFailure = 31;  // for errno values without an equivalent
inline constexpr int kErrorSharingViolation = 32;
inline constexpr int kErrorFileExists = 80;
inline constexpr int kErrorInvalidParameter = 87;
inline constexpr int kErrorDiskFull = 112;
inline constexpr int kErrorCancelled = 1223;

// The error number of a failed POSIX call. For ENOENT the path tells file
// from folder: a missing folder on the way gives 3, a missing file 2.
int ErrorFromErrno(int nErrno, const std::string& strPath = {});

// Czech description of an error number in Windows-1250, ending with CR LF;
// empty for 0 and for numbers the program does not know.
std::string GetSystemErrorText(std::uint32_t nError);

}  // namespace lorvik
