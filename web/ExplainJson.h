// A fault's explanation and the whole-file diagnoses as the page's JSON
// gives them (docs/page-outcome.schema.json): the same members and names as
// lorvik-check's report, the data's bytes (CP852) as text and hex, the
// words in Czech from the engine's table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Diagnoses.h"
#include "rules/Explanation.h"

namespace lorvik::web {

using Json = nlohmann::ordered_json;

Json ExplanationJson(const Explanation& explanation);
Json DiagnosisJson(const Diagnosis& diagnosis);

// A volume of the joined data: its name and where it begins in the data.
struct VolumeSpan {
    std::string name;
    std::int64_t start = 0;
};

// Places every edit of a fix (JSON, as ExplanationJson writes it, or null)
// in the volume that holds it: the volume's name, and the offset within it
// in place of the offset in the joined data.
void PlaceInVolumes(Json& fix, const std::vector<VolumeSpan>& volumes);

}  // namespace lorvik::web
