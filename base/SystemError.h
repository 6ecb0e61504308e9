// Error numbers of the program. Batch jobs see the same numbers on every
// platform, so failures are numbered as the Windows system error codes:
// 2 file not found, 3 path not found, 5 access denied, 80 file exists,
// 87 invalid parameter, 112 disk full, 1223 cancelled, and so on.
#pragma once

#include <cstdint>
#include <string>

namespace lorvik {

// An error number: 0 for success, otherwise a Windows system error code, a
// 32-bit number. A type of its own, so that a count, a status or any other
// int cannot pass for one, nor one for them: CodeOf gives the number, and
// ErrorNumberOf makes one. Held as a signed 32-bit value, as the classic
// texts print it (the code of an uncaught exception is negative there);
// texts in hexadecimal print UnsignedCodeOf.
enum class ErrorNumber : std::int32_t {};

constexpr std::int32_t CodeOf(ErrorNumber error) { return static_cast<std::int32_t>(error); }
constexpr std::uint32_t UnsignedCodeOf(ErrorNumber error) { return static_cast<std::uint32_t>(CodeOf(error)); }
constexpr ErrorNumber ErrorNumberOf(std::int32_t code) { return static_cast<ErrorNumber>(code); }

// Tests and logs print an error number as its number.
template <class Stream>
Stream& operator<<(Stream& out, ErrorNumber error) {
    out << CodeOf(error);
    return out;
}

inline constexpr ErrorNumber kErrorSuccess{0};
// "Incorrect function": a failure of the program itself (a broken
// invariant), not of the input or the output.
inline constexpr ErrorNumber kErrorProgramFailure{1};
inline constexpr ErrorNumber kErrorFileNotFound{2};
inline constexpr ErrorNumber kErrorPathNotFound{3};
inline constexpr ErrorNumber kErrorTooManyOpenFiles{4};
inline constexpr ErrorNumber kErrorAccessDenied{5};
inline constexpr ErrorNumber kErrorNotEnoughMemory{8};
inline constexpr ErrorNumber kErrorWriteProtected{19};
inline constexpr ErrorNumber kErrorNotReady{21};
inline constexpr ErrorNumber kErrorWriteFault{29};
inline constexpr ErrorNumber kErrorReadFault{30};
inline constexpr ErrorNumber kErrorGeneralFailure{31};  // for errno values without an equivalent
inline constexpr ErrorNumber kErrorSharingViolation{32};
inline constexpr ErrorNumber kErrorFileExists{80};
inline constexpr ErrorNumber kErrorInvalidParameter{87};
inline constexpr ErrorNumber kErrorDiskFull{112};
inline constexpr ErrorNumber kErrorInvalidName{123};
inline constexpr ErrorNumber kErrorNameTooLong{206};
inline constexpr ErrorNumber kErrorFileTooLarge{223};
inline constexpr ErrorNumber kErrorInvalidFolderName{267};
inline constexpr ErrorNumber kErrorDevice{1117};
inline constexpr ErrorNumber kErrorCancelled{1223};
inline constexpr ErrorNumber kErrorFileCorrupt{1392};
inline constexpr ErrorNumber kErrorNoSystemResources{1450};
inline constexpr ErrorNumber kErrorUnresolvableName{1921};
// What Windows reports for a C++ exception that nothing caught: the number
// of something thrown that is no standard exception.
inline constexpr ErrorNumber kErrorUncaughtException = ErrorNumberOf(static_cast<std::int32_t>(0xE06D7363u));

// The error number of a failed POSIX call. For ENOENT the path tells file
// from folder: a missing folder on the way gives 3, a missing file 2.
ErrorNumber ErrorFromErrno(int errnoCode, const std::string& path = {});

// Czech description of an error number in Windows-1250, ending with CR LF;
// empty for 0 and for numbers the program does not know.
std::string GetSystemErrorText(ErrorNumber error);

// The error number of what a check threw, to be called in its catch block:
// a failure of the input its own number, a failed system call its errno's,
// no memory 8, any other standard exception 1, anything else the number of
// an uncaught exception. Every front end turns a failure into a number so,
// and shows the Czech text of that number (GetSystemErrorText), never an
// exception's own English text.
ErrorNumber ErrorNumberOfCurrentException() noexcept;

}  // namespace lorvik
