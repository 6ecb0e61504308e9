// One data file checked by lorvik-check: the same run as the classic
// program's, with every fault kept (not only the protocol's seven), the
// notices of the run collected as warnings instead of shown, and the values
// the run learned of the file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/SystemError.h"
#include "engine/Fault.h"
#include "rules/Totals.h"
#include "rules/LineRules.h"

namespace lorvik::cli {

// How a file came out.
enum class Outcome {
    Clean,       // checked to the end, no fault
    DataErrors,  // checked to the end, at least one fault
    Failed,      // not checked: the input could not be read, or the check itself failed
};

// What the run learned of a file that could be read.
struct FileValues {
    std::string fileName;  // Windows-1250, as the protocol shows it
    std::uint16_t checksum = 0;
    HeaderValues header;
    std::string lastTransactionDate;
    bool totalsValid = true;
    RecapTotals totAll;
    std::array<RecapTotals, kRecapRowTexts.size()> rows{};  // in the order of kRecapRowTexts
};

// Where the classic protocol of the file went, when one was asked for.
struct ProtocolCopy {
    std::string path;
    ErrorNumber result = kErrorSuccess;  // 0 written, otherwise the error number (80: the file exists)
};

struct FileReport {
    std::string path;  // as given on the command line
    Outcome outcome = Outcome::Failed;
    ErrorNumber result = kErrorSuccess;  // the run's result: 0, the input's or the check's failure
    std::string failure;                 // Windows-1250; why the file was not checked
    std::vector<std::string> warnings;   // Windows-1250 notices of the run
    std::optional<FileValues> values;    // only for a file that was checked
    std::int64_t faultCount = 0;         // every fault found
    std::vector<Fault> faults;           // the first of them, as many as asked for
    std::optional<ProtocolCopy> protocol;
};

struct CheckSettings {
    const Clock* clock = nullptr;
    std::int64_t maxFaults = -1;  // how many faults to keep in detail; -1: all
    std::string protocolDir;      // empty: no protocol copies
};

// Checks one file. Never throws: every failure becomes the report's.
FileReport CheckFile(const std::string& path, const CheckSettings& settings);

// The file a protocol copy goes to: the folder and the input's name with ".txt".
std::string ProtocolPathFor(const std::string& protocolDir, const std::string& input);

}  // namespace lorvik::cli
