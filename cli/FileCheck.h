// One data file checked by lorvik-check: the same run as the classic
// program's, with every fault kept (not only the protocol's seven), the
// notices of the run collected as warnings instead of shown, and the values
// the run learned of the file.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/SystemError.h"
#include "engine/Diagnoses.h"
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

// One volume of the data as the check joined it.
struct Volume {
    std::string path;
    std::int64_t size = 0;
};

// The corrected copy of a file: the data with the chosen fixes, written as
// new files beside each other, one per volume, and checked again.
struct FixedCopy {
    std::int64_t edits = 0;              // byte edits applied; 0: nothing to fix, nothing written
    std::vector<std::string> paths;      // the volumes written, in order
    ErrorNumber result = kErrorSuccess;  // 0 written (or nothing to write); otherwise why not (80: a file exists)
    // The copy's own check, once written.
    Outcome outcome = Outcome::Failed;
    ErrorNumber checkResult = kErrorSuccess;
    std::int64_t faultCount = 0;
    std::optional<Fault> firstFault;
};

struct FileReport {
    std::string path;  // as given on the command line
    Outcome outcome = Outcome::Failed;
    ErrorNumber result = kErrorSuccess;  // the run's result: 0, the input's or the check's failure
    std::string failure;                 // Windows-1250; why the file was not checked
    std::vector<std::string> warnings;   // Windows-1250 notices of the run
    std::optional<FileValues> values;    // only for a file that was checked
    std::int64_t faultCount = 0;         // every fault found
    // The first of them, as many as asked for; kept where they were put
    // (no vector's moves as it grows): a file may have a fault with its
    // explanation in every record.
    std::deque<Fault> faults;
    std::optional<ProtocolCopy> protocol;
    // With explanations: the volumes read, and the whole-file diagnoses.
    bool explained = false;
    std::vector<Volume> volumes;
    std::vector<Diagnosis> diagnoses;
    std::optional<FixedCopy> fixed;  // only when a copy was asked for and the file was checked
};

struct CheckSettings {
    const Clock* clock = nullptr;
    std::int64_t maxFaults = -1;  // how many faults to keep in detail; -1: all
    std::string protocolDir;      // empty: no protocol copies
    // Each fault explained, with the whole-file diagnoses; costs a second
    // read of the data.
    bool explaining = false;
    // Where corrected copies go (empty: none), and whether the fixes to
    // confirm are applied besides the safe ones. A copy needs explaining.
    std::string fixedDir;
    bool withConfirmedFixes = false;
};

// Checks one file. Never throws: every failure becomes the report's.
FileReport CheckFile(const std::string& path, const CheckSettings& settings);

// The file a corrected copy of a volume goes to: the folder and the
// volume's own name, so that the copy is a data file of its own.
std::string FixedPathFor(const std::string& fixedDir, const std::string& volume);

// The file a protocol copy goes to: the folder and the input's name with ".txt".
std::string ProtocolPathFor(const std::string& protocolDir, const std::string& input);

}  // namespace lorvik::cli
