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
#include "base/TextCodec.h"
#include "input/CheckRun.h"

namespace lorvik {

ErrorNumber WriteNewFile(const std::string& path, const std::string& text) {
    FileDescriptor output;
    int slot = -1;
    try {
        {
            // Registered before a stop signal can come, so that no empty
            // output file is left behind.
            const RegistrationWindow window;
            output = FileDescriptor::Open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            slot = RemoveOnSignal(path);
        }
        if (output.Size() != 0) {
            // Somebody else's data, made between the test and the open on a
            // file system that does not keep O_EXCL: left as it is.
            ForgetOnSignal(slot);
            return kErrorFileExists;
        }
        output.WriteAll(text.data(), text.size());
        output.Close();
    } catch (const InputFailure& failure) {
        if (slot >= 0) {
            output = FileDescriptor();
            System().Unlink(path.c_str());
            ForgetOnSignal(slot);
        }
        return failure.osError;
    }
    ForgetOnSignal(slot);
    return kErrorSuccess;
}

ErrorNumber RunUnattendedCheck(const std::string& input, const std::string& outputText, UiServices& ui,
                               const Clock& clock) {
    try {
        std::string text;
        ErrorNumber result = kErrorSuccess;
        {
            CDataChecker checker(clock);
            result = Run(checker, input, ui);
            text = (result == kErrorSuccess) ? checker.GetProtocol() : UnattendedFailureText(result);
        }  // the temporary file goes with the checker
        const ErrorNumber write = WriteNewFile(outputText, text);
        return write != kErrorSuccess ? write : result;
    } catch (...) {
        return ErrorNumberOfCurrentException();
    }
}

ErrorNumber RunUnattendedCheckOnConsole(const std::string& input, const std::string& outputText) {
    InstallSignalCleanup();
#ifndef _WIN32
    ::signal(SIGXFSZ, SIG_IGN);  // a file-size limit shows as a failed write, not a killed process
    // Notices go to stderr; when whoever read it has gone, they are lost, but
    // the check still ends with its result, its output file and without its
    // temporary file.
    ::signal(SIGPIPE, SIG_IGN);
#endif
    ConsoleServices ui = ConsoleServices::ForThisProcess();
    const ErrorNumber result = RunUnattendedCheck(input, outputText, ui, CDataChecker::DefaultClock());
    ReportResult(result);
    return result;
}

void ReportResult(ErrorNumber result) {
    if (result == kErrorSuccess) return;
    PutText(stderr, Cp1250ToUtf8(ConsoleResultLine(result)) + "\n");
    std::fflush(stderr);
}

int ExitStatusOf(ErrorNumber result) {
#ifdef _WIN32
    // A Windows process ends with all 32 bits: the batch job sees the error
    // number itself (ERRORLEVEL 1223 for a cancel).
    return CodeOf(result);
#else
    if (result == kErrorSuccess) return 0;
    const int status = static_cast<int>(UnsignedCodeOf(result) % 256u);
    return status == 0 ? 1 : status;
#endif
}

}  // namespace lorvik
