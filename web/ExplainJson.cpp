/*
 * Turns the explanation of a fault, or a diagnosis of the whole data, into JSON whose strings are
 * all UTF-8. ExplanationJson and DiagnosisJson build the outer objects and leave the nested parts
 * to the helpers above them. Text arrives in two encodings: bytes taken from the data are CP852
 * and go through TextOf, while the program's own wording is Windows-1250 and goes straight to
 * Cp1250ToUtf8. Edits leave FixJson with no volume and are completed by PlaceInVolumes, which
 * therefore has to run after it, once the volumes are known.
 */
#include "web/ExplainJson.h"

#include <algorithm>

#include "base/CharTables.h"
#include "base/TextCodec.h"
#include "engine/ExplainTexts.h"

namespace lorvik::web {

namespace {

// The data's bytes (CP852) as text, as lorvik-check's report gives them.
std::string TextOf(std::string_view bytes) {
    std::string cp1250;
    cp1250.reserve(bytes.size());
    // The cast to unsigned char keeps bytes from 0x80 up from becoming negative table indexes
    // where char is signed.
    for (const char c : bytes) cp1250 += static_cast<char>(kCp852ToCp1250[static_cast<unsigned char>(c)]);
    return Cp1250ToUtf8(cp1250);
}

// Two uppercase digits per byte with no separator: 0x8A gives 8 from the high half and 10, the
// digit A, from the low half, so "8A".
std::string HexOf(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += kDigits[b >> 4];
        hex += kDigits[b & 0xF];
    }
    return hex;
}

// The hex stands beside the text so that the exact bytes can still be read where the converted
// text does not show them plainly.
Json BytesJson(std::string_view bytes) { return {{"text", TextOf(bytes)}, {"hex", HexOf(bytes)}}; }

Json PlaceJson(const LinePlace& place) {
    return {{"line", place.line}, {"column", place.column}, {"length", place.length}};
}

// An empty number becomes null, but a negative length leaves out all three line keys, so a reader
// must test for their presence.
Json FoundJson(const FoundValue& found) {
    Json json = BytesJson(found.bytes);
    json["number"] = found.number.empty() ? Json(nullptr) : Json(found.number);
    if (found.length >= 0) {
        json["length"] = found.length;
        json["line_end"] = KeyOf(found.lineEnd);
        json["surplus_blanks_only"] = found.surplusBlanksOnly;
    }
    return json;
}

// Only the limits that are set get a key, so the object may be empty. For the two lengths a
// negative value means unset; a minimum of 0 is still written.
Json AllowedJson(const Allowed& allowed) {
    Json json = Json::object();
    if (!allowed.values.empty()) {
        Json values = Json::array();
        for (const std::string& value : allowed.values) values.push_back(TextOf(value));
        json["values"] = std::move(values);
    }
    if (!allowed.low.empty()) json["low"] = TextOf(allowed.low);
    if (!allowed.high.empty()) json["high"] = TextOf(allowed.high);
    if (!allowed.form.empty()) json["form"] = allowed.form;
    if (allowed.minLength >= 0) json["min_length"] = allowed.minLength;
    if (allowed.maxLength >= 0) json["max_length"] = allowed.maxLength;
    if (allowed.check) {
        const CheckArithmetic& check = *allowed.check;
        json["check"] = {{"digits", check.digits},
                         {"weights", check.weights},
                         {"weighted_sum", check.weightedSum},
                         {"modulus", check.modulus},
                         {"remainder", check.remainder},
                         {"required_remainder", check.requiredRemainder}};
    }
    if (!allowed.relationKey.empty()) {
        Json key = Json::array();
        for (const auto& [name, value] : allowed.relationKey) {
            // The name is the program's wording and the value comes from the data, hence the two
            // different conversions.
            key.push_back({{"name", Cp1250ToUtf8(name)}, {"value", TextOf(value)}});
        }
        json["relation_key"] = std::move(key);
    }
    return json;
}

// The kind decides which other keys follow. The switch has no default, so a kind added without a
// case here would be written with its "kind" alone.
Json BasisJson(const Basis& basis) {
    Json json = {{"kind", KeyOf(basis.kind)}};
    switch (basis.kind) {
    case BasisKind::FormatTable: json["table"] = basis.table; break;
    case BasisKind::HeaderField:
    case BasisKind::PoolingAccount:
        json["field"] = basis.field;
        json["place"] = PlaceJson(basis.place);
        json["text"] = TextOf(basis.text);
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

// Edits start as an array, so a fix without any gives [] and not null.
Json FixJson(const Fix& fix) {
    Json edits = Json::array();
    for (const ByteEdit& edit : fix.edits) {
        edits.push_back({{"line", edit.place.line},
                         {"column", edit.place.column},
                         {"delete", edit.place.length},
                         {"offset", edit.offset},
                         {"volume", ""},  // placed in its volume once the volumes are known (PlaceInVolumes)
                         {"insert_hex", HexOf(edit.insert)},
                         {"insert_text", TextOf(edit.insert)}});
    }
    Json json = {{"applicability", KeyOf(fix.tier)}, {"reason", KeyOf(fix.reason)}, {"edits", std::move(edits)}};
    // A fix of the whole data (line ends, a code page) has no edits.
    if (fix.conversion != DataConversion::None) json["conversion"] = KeyOf(fix.conversion);
    return json;
}

Json WordsJson(const ExplanationWords& words) {
    return {{"found", Cp1250ToUtf8(words.found)},           {"expected", Cp1250ToUtf8(words.expected)},
            {"allowed", Cp1250ToUtf8(words.allowed)},       {"basis", Cp1250ToUtf8(words.basis)},
            {"arithmetic", Cp1250ToUtf8(words.arithmetic)}, {"hint", Cp1250ToUtf8(words.hint)},
            {"caused_by", Cp1250ToUtf8(words.causedBy)},    {"fix", Cp1250ToUtf8(words.fix)}};
}

}  // namespace

// Causes and basis are likewise [] when empty, whereas a missing expected value, hint or fix is
// null.
Json ExplanationJson(const Explanation& explanation) {
    Json causes = Json::array();
    for (const FaultCause& cause : explanation.causedBy) {
        causes.push_back({{"rule", InfoOf(cause.rule).code}, {"line", cause.line}, {"column", cause.column}});
    }
    Json basis = Json::array();
    for (const Basis& one : explanation.basis) basis.push_back(BasisJson(one));
    return {{"kind", KeyOf(explanation.kind)},
            {"at", PlaceJson(explanation.at)},
            {"found", FoundJson(explanation.found)},
            {"expected", explanation.expected ? BytesJson(*explanation.expected) : Json(nullptr)},
            {"allowed", AllowedJson(explanation.allowed)},
            {"basis", std::move(basis)},
            {"caused_by", std::move(causes)},
            {"hint", explanation.hint == ExplainHint::None ? Json(nullptr) : Json(KeyOf(explanation.hint))},
            {"fix", explanation.fix ? FixJson(*explanation.fix) : Json(nullptr)},
            {"words", WordsJson(DescribeExplanation(explanation))}};
}

// Here "words" is a single string, not the object of separate texts that an explanation carries.
Json DiagnosisJson(const Diagnosis& diagnosis) {
    return {{"kind", KeyOf(diagnosis.kind)},
            {"count", diagnosis.count},
            {"first_line", diagnosis.firstLine},
            {"first_offset", diagnosis.firstOffset},
            {"letters", diagnosis.letters},
            {"letters_valid_after", diagnosis.lettersValidAfter},
            {"fix", diagnosis.fix ? FixJson(*diagnosis.fix) : Json(nullptr)},
            {"words", Cp1250ToUtf8(DescribeDiagnosis(diagnosis))}};
}

// Needs the volumes sorted by ascending start. Offsets are rewritten in place from whole-data to
// volume-relative, so a second call on the same fix would subtract again. A null fix is left
// alone.
void PlaceInVolumes(Json& fix, const std::vector<VolumeSpan>& volumes) {
    if (!fix.is_object()) return;
    for (Json& edit : fix["edits"]) {
        // The last volume that begins at or before the edit.
        const std::int64_t offset = edit["offset"].get<std::int64_t>();
        // With volumes starting at 0 and 1000, offset 999 stays 999 in the first, and offset 1000
        // finds the end, steps back to the second and becomes 0.
        const auto after =
            std::upper_bound(volumes.begin(), volumes.end(), offset,
                             [](std::int64_t at, const VolumeSpan& volume) { return at < volume.start; });
        // With no volumes, or an edit before the first one, the edit keeps its empty volume name
        // and whole-data offset; stepping back from begin() would be invalid.
        if (after == volumes.begin()) continue;
        edit["volume"] = std::prev(after)->name;
        edit["offset"] = offset - std::prev(after)->start;
    }
}

}  // namespace lorvik::web
