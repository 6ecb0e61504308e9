// The whole check of a data file by a checker: the input assembled, then
// judged. With a dialog, one thread does both, and the dialog shows the
// progress of each. Without one, the check runs on a second thread while
// the volumes are joined, so that a large file is copied and checked at the
// same time; what the user sees stays as it is without the thread: the
// joining's questions first, then the check's notices and faults, and for
// a joining that fails only its failure.
#pragma once

#include <string>

#include "engine/DataChecker.h"
#include "engine/UiServices.h"

namespace lorvik {

// One check run of the data file path by a fresh checker: returns 0 when
// the check reached its end (whatever the data holds), 1223 when the user
// cancelled, or the error number of a failed input; the checker keeps the
// protocol. It belongs to the input layer, as it assembles the input; the
// checker's own operations (engine/DataChecker.h) judge what it hands over.
ErrorNumber Run(CDataChecker& checker, const std::string& path, UiServices& ui);

}  // namespace lorvik
