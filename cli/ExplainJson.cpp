#include "cli/ExplainJson.h"

#include "base/CharTables.h"
#include "base/TextCodec.h"
#include "engine/ExplainTexts.h"

namespace lorvik::cli {

namespace {

Json PlaceJson(const LinePlace& place) {
    return Json{{"line", place.line}, {"column", place.column}, {"length", place.length}};
}

Json BytesJson(std::string_view cp852) { return Json{{"text", DataText(cp852)}, {"hex", Hex(cp852)}}; }

Json FoundJson(const FoundValue& found) {
    Json json = BytesJson(found.bytes);
    json["number"] = found.number.empty() ? Json(nullptr) : Json(found.number);
    if (found.length >= 0) {  // a length fault
        json["length"] = found.length;
        json["line_end"] = std::string(KeyOf(found.lineEnd));
        json["surplus_blanks_only"] = found.surplusBlanksOnly;
    }
    return json;
}

// Only the members that apply to the rule.
Json AllowedJson(const Allowed& allowed) {
    Json json = Json::object();
    if (!allowed.values.empty()) {
        Json values = Json::array();
        for (const std::string& value : allowed.values) values.push_back(DataText(value));
        json["values"] = std::move(values);
    }
    if (!allowed.low.empty()) json["low"] = DataText(allowed.low);
    if (!allowed.high.empty()) json["high"] = DataText(allowed.high);
    if (!allowed.form.empty()) json["form"] = allowed.form;
    if (allowed.minLength >= 0) json["min_length"] = allowed.minLength;
    if (allowed.maxLength >= 0) json["max_length"] = allowed.maxLength;
    if (allowed.check) {
        const CheckArithmetic& check = *allowed.check;
        json["check"] = Json{{"digits", DataText(check.digits)},  {"weights", check.weights},
                             {"weighted_sum", check.weightedSum}, {"modulus", check.modulus},
                             {"remainder", check.remainder},      {"required_remainder", check.requiredRemainder}};
    }
    if (!allowed.relationKey.empty()) {
        Json key = Json::array();
        for (const auto& [name, value] : allowed.relationKey) {
            key.push_back(Json{{"name", name}, {"value", DataText(value)}});
        }
        json["relation_key"] = std::move(key);
    }
    return json;
}

Json BasisJson(const Basis& basis) {
    Json json{{"kind", std::string(KeyOf(basis.kind))}};
    switch (basis.kind) {
    case BasisKind::FormatTable: json["table"] = basis.table; break;
    case BasisKind::HeaderField:
    case BasisKind::PoolingAccount:
        json["field"] = basis.field;
        json["place"] = PlaceJson(basis.place);
        json["text"] = DataText(basis.text);
        break;
    case BasisKind::Records:
        json["count"] = basis.count;
        json["sum"] = basis.sum;
        json["uncounted_lines"] = basis.uncountedLines;
        break;
    case BasisKind::CheckDay: json["day"] = basis.day; break;
    }
    return json;
}

Json EditJson(const ByteEdit& edit, const std::vector<Volume>& volumes) {
    const VolumePlace at = Locate(volumes, edit.offset);
    return Json{{"line", edit.place.line},
                {"column", edit.place.column},
                {"delete", edit.place.length},
                {"offset", at.offset},
                {"volume", at.name},
                {"insert_hex", Hex(edit.insert)},
                {"insert_text", DataText(edit.insert)}};
}

Json FixJson(const std::optional<Fix>& fix, const std::vector<Volume>& volumes) {
    if (!fix) return nullptr;
    Json edits = Json::array();
    for (const ByteEdit& edit : fix->edits) edits.push_back(EditJson(edit, volumes));
    return Json{{"applicability", std::string(KeyOf(fix->tier))},
                {"reason", std::string(KeyOf(fix->reason))},
                {"edits", std::move(edits)}};
}

Json WordsJson(const ExplanationWords& words) {
    return Json{{"found", Cp1250ToUtf8Lines(words.found)},           {"expected", Cp1250ToUtf8Lines(words.expected)},
                {"allowed", Cp1250ToUtf8Lines(words.allowed)},       {"basis", Cp1250ToUtf8Lines(words.basis)},
                {"arithmetic", Cp1250ToUtf8Lines(words.arithmetic)}, {"hint", Cp1250ToUtf8Lines(words.hint)},
                {"caused_by", Cp1250ToUtf8Lines(words.causedBy)},    {"fix", Cp1250ToUtf8Lines(words.fix)}};
}

}  // namespace

std::string DataText(std::string_view cp852) {
    std::string cp1250;
    cp1250.reserve(cp852.size());
    for (char c : cp852) cp1250 += static_cast<char>(kCp852ToCp1250[static_cast<unsigned char>(c)]);
    return Cp1250ToUtf8(cp1250);
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0x0F];
    }
    return hex;
}

Json ExplanationJson(const Explanation& explanation, const std::vector<Volume>& volumes) {
    Json basis = Json::array();
    for (const Basis& b : explanation.basis) basis.push_back(BasisJson(b));
    Json causes = Json::array();
    for (const FaultCause& cause : explanation.causedBy) {
        causes.push_back(
            Json{{"rule", std::string(InfoOf(cause.rule).code)}, {"line", cause.line}, {"column", cause.column}});
    }
    return Json{
        {"kind", std::string(KeyOf(explanation.kind))},
        {"at", PlaceJson(explanation.at)},
        {"found", FoundJson(explanation.found)},
        {"expected", explanation.expected ? BytesJson(*explanation.expected) : Json(nullptr)},
        {"allowed", AllowedJson(explanation.allowed)},
        {"basis", std::move(basis)},
        {"caused_by", std::move(causes)},
        {"hint", explanation.hint == ExplainHint::None ? Json(nullptr) : Json(std::string(KeyOf(explanation.hint)))},
        {"fix", FixJson(explanation.fix, volumes)},
        {"words", WordsJson(DescribeExplanation(explanation))},
    };
}

Json DiagnosisJson(const Diagnosis& diagnosis, const std::vector<Volume>& volumes) {
    return Json{
        {"kind", std::string(KeyOf(diagnosis.kind))},
        {"count", diagnosis.count},
        {"first_line", diagnosis.firstLine},
        {"first_offset", diagnosis.firstOffset},
        {"letters", diagnosis.letters},
        {"letters_valid_after", diagnosis.lettersValidAfter},
        {"fix", FixJson(diagnosis.fix, volumes)},
        {"words", Cp1250ToUtf8Lines(DescribeDiagnosis(diagnosis))},
    };
}

}  // namespace lorvik::cli
