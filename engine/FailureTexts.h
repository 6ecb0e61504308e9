// Every text that tells the user of a failure of the program (not a fault
// of the data), side by side: the same error number is said in several
// places, each in the form its place has always had. Windows-1250.
#pragma once

#include <string>
#include <string_view>

#include "base/Cp1250.h"
#include "base/SystemError.h"

namespace lorvik {

// The first line of a failure of the input, and of the notice of a check
// that failed by itself.
inline constexpr std::string_view kInputFailedText = "Nastala chyba při zpracování vstupního souboru!"_w1250;

// The input could not be assembled (a volume missing or unreadable, a name
// against the convention, a cancel): the input assembly shows it in a
// warning box, and it is the run's message, the protocol of the dialog and
// of the page. message, then the number's description and the number in
// decimal: "...!\r\n\r\nPopis: Přístup byl odepřen.\r\nČíslo: 5". Without
// a number (kErrorSuccess) only message.
std::string InputFailureNotice(std::string_view message, ErrorNumber error);

// What lorvik INPUT OUTPUT (and the Node entry) writes into the output file
// instead of the protocol when the check failed: the number in eight
// hexadecimal digits after "0x0", then its description.
std::string UnattendedFailureText(ErrorNumber result);

// The notice of both dialogs after a check that failed by itself (no
// memory, a failure of the program): the number in hexadecimal, then its
// description where the program knows one.
std::string DialogFailureNotice(ErrorNumber code);

// The line on standard error after lorvik INPUT OUTPUT (or the Node entry)
// failed: the result in decimal (the exit status may have cut it) and its
// description.
std::string ConsoleResultLine(ErrorNumber result);

}  // namespace lorvik
