#include "cli/UnattendedCheck.h"

#include <fcntl.h>
#include <signal.h>

#include <cstdio>
#include <exception>

#include "cli/ConsoleServices.h"
#include "base/Cp1250.h"
#include "engine/DataChecker.h"
#include "base/FileDescriptor.h"
#include "base/InputFailure.h"
#include "base/SystemCalls.h"
#include "base/SystemError.h"
#include "base/TempFileGuard.h"
#include "input/CheckRun.h"

namespace lorvik {

ErrorNumber WriteNewFile(const std::string& strPath, const std::string& text) {
    FileDescriptor output;
    int nSlot = -1;
    try {
        {
            // Registered before a stop signal can come, so that no empty
            // output file is left behind.
            const CRegistrationWindow window;
            output = FileDescriptor::Open(strPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            nSlot = RemoveOnSignal(strPath);
        }
        if (output.Size() != 0) {
            // Somebody else's data, made between the test and the open on a
            // file system that does not keep O_EXCL: left as it is.
            ForgetOnSignal(nSlot);
            return kErrorFileExists;
        }
        output.WriteAll(text.data(), text.size());
        output.Close();
    } catch (const InputFailure& failure) {
        if (nSlot >= 0) {
            output = FileDescriptor();
            System().Unlink(strPath.c_str());
            ForgetOnSignal(nSlot);
        }
        return failure.osError;
    }
    ForgetOnSignal(nSlot);
    return 0;
}

std::string UnattendedFailureText(ErrorNumber nResult) {
    char szNumber[16];
    std::snprintf(szNumber, sizeof szNumber, "%08X", static_cast<unsigned>(nResult));
    return std::string("Při zpracování souboru se vyskytla chyba 0x0"_w1250) + szNumber + "\r\n" +
           GetSystemErrorText(nResult);
}

ErrorNumber RunUnattendedCheck(const std::string& strInput, const std::string& strOutput, CUiServices& ui,
                               const CClock& clock) {
    try {
        std::string text;
        ErrorNumber nResult = kErrorSuccess;
        {
            CDataChecker checker(clock);
            nResult = Run(checker, strInput, ui);
            text = (nResult == 0) ? checker.GetProtocol() : UnattendedFailureText(nResult);
        }  // the temporary file goes with the checker
        const ErrorNumber nWrite = WriteNewFile(strOutput, text);
        return nWrite != kErrorSuccess ? nWrite : nResult;
    } catch (...) {
        return ErrorNumberOfCurrentException();
    }
}

ErrorNumber RunUnattendedCheckOnConsole(const std::string& strInput, const std::string& strOutput) {
    InstallSignalCleanup();
    ::signal(SIGXFSZ, SIG_IGN);  // a file-size limit shows as a failed write, not a killed process
    // Notices go to stderr; when whoever read it has gone, they are lost, but
    // the check still ends with its result, its output file and without its
    // temporary file.
    ::signal(SIGPIPE, SIG_IGN);
    CConsoleServices ui = CConsoleServices::ForThisProcess();
    const ErrorNumber nResult = RunUnattendedCheck(strInput, strOutput, ui, CDataChecker::DefaultClock());
    if (nResult != 0) {
        std::fprintf(stderr, "lorvik: result %d\n", nResult);
    }
    return nResult;
}

int ExitStatusOf(ErrorNumber nResult) {
    if (nResult == 0) return 0;
    const int nStatus = static_cast<int>(static_cast<unsigned>(nResult) % 256u);
    return nStatus == 0 ? 1 : nStatus;
}

}  // namespace lorvik
