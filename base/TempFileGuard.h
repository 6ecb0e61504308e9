// Files the program must not leave behind when it is stopped by a signal
// (on Windows by Ctrl+C, Ctrl+Break or the console being closed):
// the temporary file of the joined input and an output file being written.
// The paths are kept in fixed buffers so that a signal handler can remove
// them without allocating. Checks running on several threads at once may
// register and release files concurrently, any number of them.
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

#include <string>

namespace lorvik {

// Registers path for removal on SIGINT or SIGTERM; returns a slot to
// release with ForgetOnSignal once the file is deleted or complete.
int RemoveOnSignal(const std::string& path);
void ForgetOnSignal(int slot);

// Installs the handlers: they remove the registered files and end the
// process by the same signal. On Windows the console's handler does the same
// on its own thread, and the process ends as Ctrl+C ends it.
void InstallSignalCleanup();

// Removes the registered files now, as a stop does (for the tests of the
// console's handler on Windows, which cannot end their own process).
void RemoveRegisteredFiles();

// Held while a file is made and registered: a stop signal that comes in
// between, on this thread or on any other, waits until the registration is
// done, so that the file is removed with the others. Once a stop signal is
// being handled, a new window never opens: the process is ending.
class RegistrationWindow {
public:
    RegistrationWindow();
    ~RegistrationWindow();
    RegistrationWindow(const RegistrationWindow&) = delete;
    RegistrationWindow& operator=(const RegistrationWindow&) = delete;

private:
#ifndef _WIN32
    sigset_t m_previousMask;
#endif
};

}  // namespace lorvik
