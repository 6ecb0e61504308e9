// A fault's explanation and a whole-file diagnosis as JSON, written once for
// both lorvik-check's report and the page, and the texts of the data they
// hold. A file with a fault in every record has as many explanations as
// records, so they are written straight into the output text, without a
// tree of JSON values in between.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Diagnoses.h"
#include "rules/Explanation.h"

namespace lorvik::cli {

// A volume of the joined data: its file name (UTF-8) and where it begins in
// the joined data.
struct VolumeSpan {
    std::string name;
    std::int64_t start = 0;
};

// Where a byte of the joined data lies: the volume's name and the offset
// inside that volume.
struct VolumePlace {
    std::string name;
    std::int64_t offset = 0;
};

// The volume holding the joined offset: the last one that begins at or
// before it, so that an offset at the very end of the data (where a line end
// is appended) lies in the last volume. Without volumes, no name and the
// joined offset.
VolumePlace Locate(const std::vector<VolumeSpan>& volumes, std::int64_t joinedOffset);

// Bytes of the data (CP852) as UTF-8 text.
std::string DataText(std::string_view cp852);

// Bytes as upper-case hexadecimal, two digits a byte.
std::string Hex(std::string_view bytes);

// Appends the JSON object of an explanation: its kind, place, what was
// found and expected, what is allowed, the basis, the causes, the hint, the
// fix with every edit placed in its volume, and its words in UTF-8.
void AppendExplanationJson(std::string& out, const Explanation& explanation, const std::vector<VolumeSpan>& volumes);

// Appends the JSON object of a diagnosis with its evidence, its fix and its
// words.
void AppendDiagnosisJson(std::string& out, const Diagnosis& diagnosis, const std::vector<VolumeSpan>& volumes);

}  // namespace lorvik::cli
