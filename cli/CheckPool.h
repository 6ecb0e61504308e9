// Checking many files on several threads, each with checkers of its own,
// while the results still come out in the order of the command line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/FileCheck.h"

namespace lorvik::cli {

// Checks every path with check on up to jobs threads and hands the reports
// to emit one by one, in the order of paths, as soon as each one and all
// before it are done. When emit returns false, no further file is started;
// those under way are finished but not emitted.
void CheckInOrder(const std::vector<std::string>& paths, int jobs,
                  const std::function<FileReport(const std::string&)>& check,
                  const std::function<bool(const FileReport&)>& emit);

}  // namespace lorvik::cli
