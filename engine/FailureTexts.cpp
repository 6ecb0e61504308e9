/*
 * Builds the four failure texts from pieces shared here, so that a number and its description are
 * put the same way wherever they go. GetSystemErrorText supplies the description; two texts use it
 * as it comes, while the dialog and console texts take it through DescriptionLine and drop their
 * separator too when nothing is left.
 */
#include "engine/FailureTexts.h"

#include <cstdio>

#include "base/Cp1250.h"

namespace lorvik {

namespace {

// The result line's words before the number.
constexpr std::string_view kResultLineStart = "lorvik: kontrola skončila s výsledkem "_w1250;

// The description of a number without its closing CR LF.
std::string DescriptionLine(ErrorNumber error) {
    std::string description = GetSystemErrorText(error);
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r')) description.pop_back();
    return description;
}

// Padded with zeros to eight digits: 5 gives "00000005".
std::string EightHexDigits(ErrorNumber error) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08X", UnsignedCodeOf(error));
    return digits;
}

}  // namespace

std::string InputFailureNotice(std::string_view message, ErrorNumber error) {
    std::string text(message);
    if (error != kErrorSuccess) {
        text += "\r\n\r\nPopis: ";
        text += GetSystemErrorText(error);
        // No line break is added before this label: the description was left untrimmed above, and
        // its own closing CR LF starts the new line.
        text += "Číslo: "_w1250;
        text += std::to_string(CodeOf(error));
    }
    return text;
}

std::string UnattendedFailureText(ErrorNumber result) {
    return std::string("Při zpracování souboru se vyskytla chyba 0x0"_w1250) + EightHexDigits(result) + "\r\n" +
           GetSystemErrorText(result);
}

std::string DialogFailureNotice(ErrorNumber code) {
    std::string text = "\r\n" + std::string(kInputFailedText) + "\n(0x" + EightHexDigits(code) + ")";
    const std::string description = DescriptionLine(code);
    if (!description.empty()) text += "\r\n" + description;
    return text;
}

std::string ConsoleResultLine(ErrorNumber result) {
    std::string line(kResultLineStart);
    line += std::to_string(CodeOf(result));
    const std::string description = DescriptionLine(result);
    if (!description.empty()) line += ": " + description;
    return line;
}

}  // namespace lorvik
