// Files the program must not leave behind when it is stopped by a signal:
// the temporary file of the joined input and an output file being written.
// The paths are kept in fixed buffers so that a signal handler can remove
// them without allocating. Checks running on several threads at once may
// register and release files concurrently, any number of them.
#pragma once

#include <string>

namespace lorvik {

// Registers strPath for removal on SIGINT or SIGTERM; returns a slot to
// release with ForgetOnSignal once the file is deleted or complete.
int RemoveOnSignal(const std::string& strPath);
void ForgetOnSignal(int nSlot);

// Installs the handlers: they remove the registered files and end the
// process by the same signal.
void InstallSignalCleanup();

}  // namespace lorvik
