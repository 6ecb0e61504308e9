// One check for the page: the same run as lorvik INPUT OUTPUT, over the
// volumes the user gave, with every fault kept for the page's list (up to a
// limit, all of them counted), the run's boxes as notices and the values
// the run learned of the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Clock.h"
#include "engine/Diagnoses.h"
#include "engine/Fault.h"
#include "cli/ExplainJson.h"

namespace lorvik::web {

struct PageCheckRequest {
    std::string firstVolume;  // path in the worker's file system, UTF-8
    LocalDate today;
    bool checkAsItStands = false;   // a missing next volume: check the data as it stands
    std::int64_t maxFaults = 1000;  // faults kept in detail
};

struct PageCheckOutcome {
    std::string protocol;              // the bytes lorvik INPUT OUTPUT writes: Windows-1250, CR LF
    std::string json;                  // everything else, for the page: docs/page-outcome.schema.json
    std::vector<std::string> volumes;  // the paths of the volumes joined, in order
    // What a corrected copy is made from: the faults that offer a fix, the
    // whole-file diagnoses, and each volume's name with where it begins in
    // the joined data.
    std::vector<Fault> fixable;
    std::vector<Diagnosis> diagnoses;
    std::vector<cli::VolumeSpan> spans;
};

// Never throws: a failure of the check itself becomes its error number with
// its failure text, as with lorvik INPUT OUTPUT.
PageCheckOutcome RunPageCheck(const PageCheckRequest& request);

// Writes the checked data with the fixes it offers applied (the safe ones,
// and those to confirm as well when withConfirmed is set) into folder, each
// volume as a file of its own name there, and returns the first one's path.
// The checked volumes are only read. Throws when a volume cannot be read or
// written, or when there is nothing to fix.
std::string WriteCorrectedCopy(const PageCheckOutcome& outcome, bool withConfirmed, const std::string& folder);

}  // namespace lorvik::web
