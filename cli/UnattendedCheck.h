// The check without the dialog: for batch jobs, started as lorvik IN OUT.
#pragma once

#include <string>

#include "base/Clock.h"
#include "base/SystemError.h"
#include "engine/FailureTexts.h"  // UnattendedFailureText, written instead of the protocol
#include "engine/UiServices.h"

namespace lorvik {

// Checks the data file input and writes the protocol, or the failure text
// of an input that could not be read, to the new file outputText. Returns 0,
// the input's error number, or the error number of the output file (80 when
// it exists already; an existing file is never touched). A write that fails
// leaves no output file behind.
ErrorNumber RunUnattendedCheck(const std::string& input, const std::string& outputText, UiServices& ui,
                               const Clock& clock);

// Writes text to path as a new file, never to an existing one; returns 0
// or the error number (80 when a file of that name exists). A file that
// could not be written completely is removed again.
ErrorNumber WriteNewFile(const std::string& path, const std::string& text);

// RunUnattendedCheck with the console's services and the system clock, with
// the temporary and output files removed on SIGINT and SIGTERM.
ErrorNumber RunUnattendedCheckOnConsole(const std::string& input, const std::string& outputText);

// Tells on standard error, in Czech, the result of a check that failed
// (nothing for 0): its number, which the exit status may have cut, and what
// it means.
void ReportResult(ErrorNumber result);

// POSIX keeps 8 bits of an exit status: results up to 255 exit as they are,
// larger ones modulo 256, and 1 where that would be 0, so that no failure
// ever exits with 0 (1223 exits as 199). Windows keeps all 32 bits: there
// the status is the result itself.
int ExitStatusOf(ErrorNumber result);

}  // namespace lorvik
