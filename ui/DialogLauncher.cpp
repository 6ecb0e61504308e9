#include "ui/DialogLauncher.h"

#ifdef _WIN32

#include "ui/win32/LorvikDlg.h"

namespace lorvik {

// The dialog is drawn by lorvik.exe itself with the Windows controls.
int LaunchDialog(int argc, char** argv) { return RunWin32Dialog(argc, argv); }

}  // namespace lorvik

#else

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "ui/DialogMode.h"

namespace lorvik {

namespace {

// Where the dialog program lies, from the folder of this program: installed,
// in the program folder of the package; in the build tree, next to it. The
// paths come from the program's own location, never from the environment.
// What it looked at, for the message when it finds nothing.
struct DialogSearch {
    std::filesystem::path program;  // empty when none was found
    std::string lookedAt;
};

DialogSearch FindDialogProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {{}, "/proc/self/exe, which names this program, cannot be read (" + error.message() + ")"};
    const std::filesystem::path folder = self.parent_path();
    DialogSearch search;
    for (const std::filesystem::path& candidate :
         {(folder / LORVIK_DIALOG_FROM_BINDIR).lexically_normal(), folder / "lorvik-dialog"}) {
        if (::access(candidate.c_str(), X_OK) == 0) return {candidate, {}};
        search.lookedAt += (search.lookedAt.empty() ? "" : " and ") + candidate.string();
    }
    search.lookedAt = "no dialog program at " + search.lookedAt;
    return search;
}

}  // namespace

int LaunchDialog(int /*argc*/, char** argv) {
    const DialogSearch search = FindDialogProgram();
    if (search.program.empty()) {
        ReportNoDisplay(search.lookedAt.c_str());
        return kExitNoDisplay;
    }
    // argv[0] stays the name the user started, which the dialog takes for
    // its message boxes' caption.
    ::execv(search.program.c_str(), argv);
    const std::string reason =
        "the dialog program " + search.program.string() + " cannot be started (" + std::strerror(errno) + ")";
    ReportNoDisplay(reason.c_str());
    return kExitNoDisplay;
}

}  // namespace lorvik

#endif
