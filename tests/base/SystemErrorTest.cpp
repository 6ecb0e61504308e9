/*
 * Holds the program's error numbers to fixed values along their way: from an errno or a caught
 * exception to an ErrorNumber, from there to a Czech text in Windows-1250, and at the end to the
 * exit status of a process. The tests share no state and call the conversions directly. The first
 * one makes a real folder, since the same errno can give different numbers depending on the path.
 * One more test covers the version string.
 */
#include "base/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <future>
#include <new>
#include <stdexcept>
#include <system_error>

#include "base/Cp1250.h"
#include "base/InputFailure.h"
#include "cli/UnattendedCheck.h"
#include "base/ProgramVersion.h"
#include "support/TempDir.h"

namespace lorvik {
namespace {

TEST(ErrorFromErrnoTest, MapsPosixFailuresToTheProgramsNumbers) {
    test::TempDir dir;
    // ENOENT alone does not decide the number: with the folder there it is the file that is
    // missing, 2, and without the folder it is the path, 3. The first two rows therefore need a
    // real folder.
    const struct {
        int errnoCode;
        std::string path;
        int expected;
    } cases[] = {
        {ENOENT, dir / "missing.txt", 2},
        {ENOENT, dir / "no-folder/missing.txt", 3},
        {ENOTDIR, "", 3},
        {EACCES, "", 5},
        {EPERM, "", 5},
        {EISDIR, "", 5},
        {EBUSY, "", 32},
        {EEXIST, "", 80},
        {EINVAL, "", 87},
        {ENOSPC, "", 112},
#ifdef EDQUOT  // no disk quotas on Windows
        {EDQUOT, "", 112},
#endif
        {EFBIG, "", 223},
        {EIO, "", 1117},
        {0, "", 31},
        {EPROTO, "", 31},  // no equivalent: the documented fallback, never 0
    };
    for (const auto& c : cases) EXPECT_EQ(CodeOf(ErrorFromErrno(c.errnoCode, c.path)), c.expected) << c.errnoCode;
}

TEST(SystemErrorTextTest, KnownNumbersHaveCzechTextsEndingWithCrLf) {
    EXPECT_EQ(GetSystemErrorText(ErrorNumberOf(0)), "");
    EXPECT_EQ(GetSystemErrorText(ErrorNumberOf(2)), "Systém nemůže nalézt uvedený soubor.\r\n"_w1250);
    EXPECT_EQ(GetSystemErrorText(ErrorNumberOf(1223)), "Operace byla zrušena uživatelem.\r\n"_w1250);
    // No errno from 1 to 133 may end without a text. 3 bytes is one more than a bare CR LF, and
    // the assertion also keeps the substr below in range.
    for (int errnoCode = 1; errnoCode < 134; ++errnoCode) {
        const ErrorNumber error = ErrorFromErrno(errnoCode);
        const std::string text = GetSystemErrorText(error);
        ASSERT_GE(text.size(), 3u) << "errno " << errnoCode << " gives " << error << " without a text";
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    }
    EXPECT_EQ(GetSystemErrorText(ErrorNumberOf(2250)), "");  // the network range has no texts of its own
}

// Whatever a check throws becomes one number, the same in every front end,
// whose Czech text the user sees.
TEST(ErrorNumberOfCurrentExceptionTest, EveryThrownThingGivesItsNumber) {
    const auto numberOf = [](const std::function<void()>& thrower) {
        try {
            thrower();
        } catch (...) {
            // Takes no argument: it goes by the exception being handled, so it must be called
            // inside the catch block.
            return ErrorNumberOfCurrentException();
        }
        return kErrorSuccess;
    };
    EXPECT_EQ(numberOf([] { throw InputFailure(kErrorDevice, "/tmp/x"); }), kErrorDevice);
    EXPECT_EQ(numberOf([] { throw std::system_error(ENOSPC, std::generic_category(), "write"); }), kErrorDiskFull);
    // A future_errc value belongs to another category, so it must not be read as an errno number.
    EXPECT_EQ(numberOf([] { throw std::system_error(std::make_error_code(std::future_errc::no_state)); }), kErrorProgramFailure);
    EXPECT_EQ(numberOf([] { throw std::bad_alloc(); }), kErrorNotEnoughMemory);
    EXPECT_EQ(numberOf([] { throw std::runtime_error("iconv_open failed"); }), kErrorProgramFailure);
    EXPECT_EQ(numberOf([] { throw 42; }), kErrorUncaughtException);
    EXPECT_EQ(UnsignedCodeOf(kErrorUncaughtException), 0xE06D7363u);
    EXPECT_EQ(UnattendedFailureText(kErrorNotEnoughMemory),
              "Při zpracování souboru se vyskytla chyba 0x000000008\r\n"
              "Pro zpracování tohoto příkazu není dostatek paměti.\r\n"_w1250);
}

TEST(ProgramVersionTest, BuildVersionAndTheNoVersionRule) {
    EXPECT_EQ(GetProgramVersion(), "1.1.8.0");
    EXPECT_EQ(ProgramVersionFrom(nullptr), "No Version");
    EXPECT_EQ(ProgramVersionFrom("123456789012345678"), "123456789012345678");  // 18 characters fit
    EXPECT_EQ(ProgramVersionFrom("1234567890123456789"), "No Version");
}

#ifndef _WIN32  // Windows keeps every bit (tests/windows/WindowsSeamsTest.cpp)
TEST(ExitStatusTest, NoFailureExitsWithZero) {
    EXPECT_EQ(ExitStatusOf(ErrorNumberOf(0)), 0);
    EXPECT_EQ(ExitStatusOf(ErrorNumberOf(2)), 2);
    EXPECT_EQ(ExitStatusOf(ErrorNumberOf(255)), 255);
    // 1223 is 4 * 256 + 199, and the low 8 bits remain. 256 and 512 would leave 0, which means
    // success, so they become 1.
    EXPECT_EQ(ExitStatusOf(ErrorNumberOf(1223)), 199);
    EXPECT_EQ(ExitStatusOf(ErrorNumberOf(256)), 1);
    EXPECT_EQ(ExitStatusOf(ErrorNumberOf(512)), 1);
    EXPECT_EQ(ExitStatusOf(ErrorNumberOf(-1)), 255);
}
#endif

TEST(UnattendedFailureTextTest, NumberInEightHexDigitsAfterZeroXZero) {
    EXPECT_EQ(UnattendedFailureText(ErrorNumberOf(87)),
              "Při zpracování souboru se vyskytla chyba 0x000000057\r\nParametr není správný.\r\n"_w1250);
}

}  // namespace
}  // namespace lorvik
