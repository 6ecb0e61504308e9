#include "ui/launcher/DialogLauncher.h"

#ifdef _WIN32

#include "ui/win32/LorvikDlg.h"

namespace lorvik {

// The dialog is drawn by lorvik.exe itself with the Windows controls.
int LaunchDialog(int argc, char** argv) { return win32::RunDialog(argc, argv); }

}  // namespace lorvik

#else

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/SystemError.h"
#include "base/TextCodec.h"
#include "ui/launcher/NoDisplay.h"
#include "ui/launcher/LauncherTexts.h"

namespace lorvik {

namespace {

std::string SystemText(int errnoCode) {
    std::string text = GetSystemErrorText(ErrorFromErrno(errnoCode));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
    return text.empty() ? std::to_string(errnoCode) : text;
}

// Where the dialog program lies, from the folder of this program: installed,
// in the program folder of the package; in the build tree, next to it. The
// paths come from the program's own location, never from the environment.
// When it finds none it can start, why (Windows-1250): the paths it looked
// at, or the one that is there but may not be run.
struct DialogSearch {
    std::filesystem::path program;  // empty when none was found
    std::string problem;
};

DialogSearch FindDialogProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {{}, std::string(kOwnPathUnknown) + SystemText(error.value())};
    const std::filesystem::path folder = self.parent_path();
    std::string lookedAt;
    for (const std::filesystem::path& candidate :
         {(folder / LORVIK_DIALOG_FROM_BINDIR).lexically_normal(), folder / "lorvik-dialog"}) {
        if (::access(candidate.c_str(), X_OK) == 0) return {candidate, {}};
        if (::access(candidate.c_str(), F_OK) == 0) {
            return {
                {},
                std::string(kDialogProgramText) + Utf8ToCp1250(candidate.string()) + std::string(kNotExecutableText)};
        }
        if (!lookedAt.empty()) lookedAt += kAndText;
        lookedAt += Utf8ToCp1250(candidate.string());
    }
    return {{}, std::string(kDialogProgramMissing) + lookedAt};
}

}  // namespace

int LaunchDialog(int /*argc*/, char** argv) {
    const DialogSearch search = FindDialogProgram();
    if (search.program.empty()) {
        ReportNoDisplay(search.problem);
        return kExitNoDisplay;
    }
    // argv[0] stays the name the user started, which the dialog takes for
    // its message boxes' caption.
    ::execv(search.program.c_str(), argv);
    const int cause = errno;
    ReportNoDisplay(std::string(kDialogProgramText) + Utf8ToCp1250(search.program.string()) +
                    std::string(kCannotStartText) + SystemText(cause));
    return kExitNoDisplay;
}

}  // namespace lorvik

#endif
