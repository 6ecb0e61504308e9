// Entry of build-web/node/lorvik-node.mjs: the unattended check of
// lorvik INPUT OUTPUT, compiled to WebAssembly and run by Node with the
// machine's files. Same protocol bytes, result, failure texts and notices;
// the exit status is the result as lorvik's is.
//
//   node lorvik-node.mjs INPUT OUTPUT [--today YYYY-MM-DD]
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/SystemError.h"
#include "cli/ConsoleServices.h"
#include "cli/UnattendedCheck.h"
#include "engine/DataChecker.h"

namespace {

constexpr const char* kUsage =
    "Usage: node lorvik-node.mjs INPUT OUTPUT [--today YYYY-MM-DD]\n"
    "Checks INPUT as lorvik INPUT OUTPUT does and writes the protocol to OUTPUT,\n"
    "a new file; the exit status is the result. --today checks against another day.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    std::optional<lorvik::LocalDate> today;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--today") == 0 && i + 1 < argc) {
            today = lorvik::ParseIsoDate(argv[++i]);
            if (!today) {
                std::fprintf(stderr, "lorvik-node: --today wants YYYY-MM-DD\n");
                return lorvik::ExitStatusOf(lorvik::kErrorInvalidParameter);
            }
        } else {
            paths.emplace_back(argv[i]);
        }
    }
    if (paths.size() != 2) {
        std::fputs(kUsage, stderr);
        return lorvik::ExitStatusOf(lorvik::kErrorInvalidParameter);
    }

    const lorvik::FixedDateClock fixedClock(today.value_or(lorvik::LocalDate{}));
    const lorvik::Clock& clock =
        today ? static_cast<const lorvik::Clock&>(fixedClock) : lorvik::CDataChecker::DefaultClock();
    // As lorvik in a batch job: nobody answers, notices go to standard error.
    lorvik::ConsoleServices ui(stdin, stderr, false);
    const lorvik::ErrorNumber result = lorvik::RunUnattendedCheck(paths[0], paths[1], ui, clock);
    lorvik::ReportResult(result);
    return lorvik::ExitStatusOf(result);
}
