// How lorvik-check tells what it found: a short summary for people, or one
// JSON object per file for programs (the schema is in docs/lorvik-check.md).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cli/FileCheck.h"

namespace lorvik::cli {

// Version of the JSON objects' layout; raised when a field changes meaning
// or goes away (new fields may come without it). Version 2 adds each
// error's explanation, the diagnoses and the corrected copy; version 1 is
// still written for callers who ask for it.
inline constexpr int kJsonSchemaVersion = 2;
inline constexpr int kOldestJsonSchemaVersion = 1;

// The JSON object of one file on one line, with its LF, in the layout of
// version (1 or 2).
std::string FormatJsonLine(const FileReport& report, int version = kJsonSchemaVersion);
// The same handed to write in pieces, as it is made; false as soon as a
// write fails.
bool WriteJsonLine(const FileReport& report, int version, const std::function<bool(std::string_view)>& write);

// The human summary of one file: its result on the first line, then the
// first error (when firstError is set), the warnings, a failed protocol
// copy and the corrected copy, indented; UTF-8, with terminal colours when
// colour is set.
std::string FormatSummary(const FileReport& report, bool colour, bool firstError = true);

// Every error explained: the diagnoses first, then each error as one line
// FILE:LINE.COLUMN: RULE: message (as compilers write theirs, for editors
// to jump to) with the words of its explanation indented below, then the
// summary.
std::string FormatExplained(const FileReport& report, bool colour);

// One closing line over all files, for the summary of several files.
struct Tally {
    int clean = 0;
    int withErrors = 0;
    int failed = 0;
    int protocolsNotWritten = 0;
    int fixedCopiesNotWritten = 0;
};
void Count(Tally& tally, const FileReport& report);
std::string FormatTally(const Tally& tally, bool colour);

// A Windows-1250 program text as one line of UTF-8: its line ends and
// empty lines become single spaces.
std::string OneLine(const std::string& cp1250);

}  // namespace lorvik::cli
