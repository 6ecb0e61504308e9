#include "cli/UnattendedCheck.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

#include "cli/ConsoleServices.h"
#include "base/Cp1250.h"
#include "engine/DataChecker.h"
#include "base/SystemCalls.h"
#include "base/SystemError.h"
#include "base/TempFileGuard.h"

namespace lorvik {

namespace {

constexpr int kFrameworkFailure = 1;

}  // namespace

int WriteNewFile(const std::string& strPath, const std::string& text) {
    int fd = -1;
    int nSlot = -1;
    {
        // Registered before a stop signal can come, so that no empty output
        // file is left behind.
        const CRegistrationWindow window;
        fd = System().Open(strPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return ErrorFromErrno(errno, strPath);
        nSlot = RemoveOnSignal(strPath);
    }

    int nResult = 0;
    struct stat st {};
    if (System().Stat(fd, &st) == 0 && st.st_size != 0) {
        nResult = kErrorFileExists;  // somebody else's data: leave it as it is
        System().Close(fd);
        ForgetOnSignal(nSlot);
        return nResult;
    }
    const char* pData = text.data();
    std::size_t nLeft = text.size();
    while (nLeft > 0 && nResult == 0) {
        const ssize_t nWritten = System().Write(fd, pData, nLeft);
        if (nWritten < 0 && errno == EINTR) continue;
        if (nWritten <= 0) {
            nResult = ErrorFromErrno(nWritten < 0 ? errno : ENOSPC, strPath);
            break;
        }
        pData += nWritten;
        nLeft -= static_cast<std::size_t>(nWritten);
    }
    if (System().Close(fd) != 0 && nResult == 0) nResult = ErrorFromErrno(errno, strPath);
    if (nResult != 0) System().Unlink(strPath.c_str());
    ForgetOnSignal(nSlot);
    return nResult;
}

std::string UnattendedFailureText(int nResult) {
    char szNumber[16];
    std::snprintf(szNumber, sizeof szNumber, "%08X", static_cast<unsigned>(nResult));
    return std::string("Při zpracování souboru se vyskytla chyba 0x0"_w1250) + szNumber + "\r\n" +
           GetSystemErrorText(static_cast<std::uint32_t>(nResult));
}

int RunUnattendedCheck(const std::string& strInput, const std::string& strOutput, CUiServices& ui,
                       const CClock& clock) {
    try {
        std::string text;
        int nResult = 0;
        {
            CDataChecker checker(clock);
            nResult = checker.Run(strInput, ui);
            text = (nResult == 0) ? checker.GetProtocol() : UnattendedFailureText(nResult);
        }  // the temporary file goes with the checker
        const int nWrite = WriteNewFile(strOutput, text);
        return nWrite != 0 ? nWrite : nResult;
    } catch (const std::exception&) {
        return kFrameworkFailure;
    }
}

int RunUnattendedCheckOnConsole(const std::string& strInput, const std::string& strOutput) {
    InstallSignalCleanup();
    ::signal(SIGXFSZ, SIG_IGN);  // a file-size limit shows as a failed write, not a killed process
    // Notices go to stderr; when whoever read it has gone, they are lost, but
    // the check still ends with its result, its output file and without its
    // temporary file.
    ::signal(SIGPIPE, SIG_IGN);
    CConsoleServices ui = CConsoleServices::ForThisProcess();
    const int nResult = RunUnattendedCheck(strInput, strOutput, ui, CDataChecker::DefaultClock());
    if (nResult != 0) {
        std::fprintf(stderr, "lorvik: result %d\n", nResult);
    }
    return nResult;
}

int ExitStatusOf(int nResult) {
    if (nResult == 0) return 0;
    const int nStatus = static_cast<int>(static_cast<unsigned>(nResult) % 256u);
    return nStatus == 0 ? 1 : nStatus;
}

}  // namespace lorvik
