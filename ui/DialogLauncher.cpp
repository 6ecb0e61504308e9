#include "ui/DialogLauncher.h"

#ifdef _WIN32

#include "ui/DialogMode.h"

namespace lorvik {

int LaunchDialog(int /*argc*/, char** /*argv*/) {
    ReportNoDisplay("this build of lorvik has no dialog");
    return kExitNoDisplay;
}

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
std::filesystem::path FindDialogProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = self.parent_path();
    for (const std::filesystem::path& candidate : {folder / LORVIK_DIALOG_FROM_BINDIR, folder / "lorvik-dialog"}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

int LaunchDialog(int /*argc*/, char** argv) {
    const std::filesystem::path program = FindDialogProgram();
    if (program.empty()) {
        ReportNoDisplay("this build of lorvik has no dialog");
        return kExitNoDisplay;
    }
    ::execv(program.c_str(), argv);
    const std::string reason =
        "the dialog program " + program.string() + " cannot be started (" + std::strerror(errno) + ")";
    ReportNoDisplay(reason.c_str());
    return kExitNoDisplay;
}

}  // namespace lorvik

#endif
