// How lorvik-check tells what it found: a short summary for people, or one
// JSON object per file for programs (the schema is in docs/lorvik-check.md).
#pragma once

#include <string>

#include "cli/FileCheck.h"

namespace lorvik::cli {

// Version of the JSON objects' layout; raised when a field changes meaning
// or goes away (new fields may come without it).
inline constexpr int kJsonSchemaVersion = 1;

// The JSON object of one file on one line, with its LF.
std::string FormatJsonLine(const FileReport& report);

// The human summary of one file: its result on the first line, then the
// first error, the warnings and a failed protocol copy, indented; UTF-8,
// with terminal colours when colour is set.
std::string FormatSummary(const FileReport& report, bool colour);

// One closing line over all files, for the summary of several files.
struct Tally {
    int clean = 0;
    int withErrors = 0;
    int failed = 0;
    int protocolsNotWritten = 0;
};
void Count(Tally& tally, const FileReport& report);
std::string FormatTally(const Tally& tally, bool colour);

// A Windows-1250 program text as one line of UTF-8: its line ends and
// empty lines become single spaces.
std::string OneLine(const std::string& cp1250);

}  // namespace lorvik::cli
