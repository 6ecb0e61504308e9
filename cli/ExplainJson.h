// A fault's explanation and a whole-file diagnosis as JSON, in the names
// the page uses for the same things, and the texts of the data they hold.
// A file with a fault in every record has as many explanations as records,
// so they are written straight into the output text, without a tree of
// JSON values in between.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/FileCheck.h"
#include "engine/Diagnoses.h"
#include "rules/Explanation.h"

namespace lorvik::cli {

// Bytes of the data (CP852) as UTF-8 text.
std::string DataText(std::string_view cp852);

// Bytes as upper-case hexadecimal, two digits a byte.
std::string Hex(std::string_view bytes);

// Appends the JSON object of an explanation: its kind, place, what was
// found and expected, what is allowed, the basis, the causes, the hint, the
// fix with every edit placed in its volume, and its words in UTF-8.
void AppendExplanationJson(std::string& out, const Explanation& explanation, const std::vector<Volume>& volumes);

// Appends the JSON object of a diagnosis with its evidence, its fix and its
// words.
void AppendDiagnosisJson(std::string& out, const Diagnosis& diagnosis, const std::vector<Volume>& volumes);

}  // namespace lorvik::cli
