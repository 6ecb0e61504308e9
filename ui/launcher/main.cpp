// Entry point of lorvik. Exactly two arguments (input path, output path) run
// the unattended check without any window and end with its result; every
// other command line opens the main dialog and ends with 0. A data file's
// name never begins with "-", so a first argument that does is an option:
// --help and --version answer without a window, with or without a display.
// The dialog is a program of its own (see ui/DialogLauncher.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/UnattendedCheck.h"
#include "base/KernelLevel.h"
#include "base/ProgramVersion.h"
#include "base/SystemCalls.h"
#include "base/SystemError.h"
#include "base/TextCodec.h"
#include "ui/launcher/DialogLauncher.h"
#include "ui/launcher/LauncherTexts.h"

namespace {

// Answers an option; the exit status.
int RunOption(const char* option) {
    if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
        lorvik::PutText(stdout, lorvik::Cp1250ToUtf8(lorvik::kUsageText));
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::strcmp(option, "--version") == 0) {
        std::printf("lorvik %s\n", lorvik::GetProgramVersion().c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    lorvik::WriteLauncherText(std::string(lorvik::kUnknownOptionText) + "'" + lorvik::Utf8ToCp1250(option) + "'\n" +
                              std::string(lorvik::kTryHelpText));
    return lorvik::ExitStatusOf(lorvik::kErrorInvalidParameter);
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::string problem = lorvik::KernelLevelRequestProblem(); !problem.empty()) {
        std::fprintf(stderr, "lorvik: %s\n", problem.c_str());
        return lorvik::ExitStatusOf(lorvik::kErrorInvalidParameter);
    }
    if (argc >= 2 && argv[1][0] == '-' && argv[1][1] != '\0') return RunOption(argv[1]);
    if (argc == 3) {
        // The paths in UTF-8 (on Windows from the wide command line, so that
        // a name outside the system's code page is the file the user named).
        const std::vector<std::string> arguments = lorvik::CommandLineArguments(argc, argv);
        if (arguments.size() == 3) {
            return lorvik::ExitStatusOf(lorvik::RunUnattendedCheckOnConsole(arguments[1], arguments[2]));
        }
    }
    return lorvik::LaunchDialog(argc, argv);
}
