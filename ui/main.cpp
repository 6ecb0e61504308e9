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
#include "ui/DialogLauncher.h"

namespace {

constexpr const char* kUsage =
    "Usage: lorvik [FILE]\n"
    "       lorvik INPUT OUTPUT\n"
    "Checks a bank data file (named nnnnnnnn.nnA) before it is handed over.\n"
    "\n"
    "  lorvik               opens the dialog with the file checked last\n"
    "  lorvik FILE          opens the dialog with FILE in its file-name box\n"
    "  lorvik INPUT OUTPUT  checks INPUT without a window and writes the protocol\n"
    "                       to OUTPUT, a new file; the exit status is the result\n"
    "  lorvik --help        shows this text\n"
    "  lorvik --version     shows the version of the program\n"
    "\n"
    "The dialog needs a graphical display (X11 or Wayland); without one, lorvik\n"
    "says so and exits with status 21. The unattended check needs no display.\n"
    "Exit statuses of the unattended check: see lorvik(1).\n";

// Answers an option; the exit status.
int RunOption(const char* option) {
    if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::strcmp(option, "--version") == 0) {
        std::printf("lorvik %s\n", lorvik::GetProgramVersion().c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "lorvik: unknown option '%s'\nTry 'lorvik --help'.\n", option);
    return lorvik::kErrorInvalidParameter;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::string problem = lorvik::KernelLevelRequestProblem(); !problem.empty()) {
        std::fprintf(stderr, "lorvik: %s\n", problem.c_str());
        return lorvik::kErrorInvalidParameter;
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
