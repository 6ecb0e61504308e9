/*
 * Writes explanations and diagnoses as JSON by appending to one output string. ObjectWriter opens
 * an object when it is made and closes it when it is destroyed, so nested scopes become nested
 * objects; the Append functions each write one value after the caller has written its member name
 * with Key. Text takes one of three ways, by its encoding: UTF-8 is only escaped, while CP852 data
 * and Windows-1250 words are converted through tables as well. Locate turns offsets in the joined
 * data into offsets inside a volume.
 */
#include "cli/ExplainJson.h"

#include <algorithm>
#include <array>

#include "base/CharTables.h"
#include "base/TextCodec.h"
#include "engine/ExplainTexts.h"

namespace lorvik::cli {

namespace {

// Each CP852 byte as UTF-8, made once.
const std::array<std::string, 256>& Cp852Utf8() {
    // A function-local static is initialised once even when several threads arrive together, and
    // the table is constant afterwards, so it can be read without a lock.
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> made;
        for (std::size_t b = 0; b < made.size(); ++b) {
            // The conversion goes by way of Windows-1250, so a data byte appears as the character
            // that its Windows-1250 counterpart stands for.
            made[b] = Cp1250ToUtf8(std::string(1, static_cast<char>(kCp852ToCp1250[b])));
        }
        return made;
    }();
    return table;
}

// Each Windows-1250 byte of the upper half as UTF-8, made once.
const std::array<std::string, 128>& Cp1250UpperUtf8() {
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> made;
        // Index 0 stands for byte 0x80, so a reader of the table must subtract 0x80 first.
        for (std::size_t b = 0; b < made.size(); ++b)
            made[b] = Cp1250ToUtf8(std::string(1, static_cast<char>(b + 0x80)));
        return made;
    }();
    return table;
}

// A JSON object written member by member into the output.
class ObjectWriter {
public:
    explicit ObjectWriter(std::string& out) : m_out(out) { m_out += '{'; }
    // The closing brace comes with the end of the scope. A nested writer must therefore be gone
    // before the outer one writes its next member, or that member would land inside the inner
    // object.
    ~ObjectWriter() { m_out += '}'; }
    // A copy would add a second closing brace when it is destroyed.
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    // The member's name; its value is written next.
    std::string& Key(std::string_view name) {
        // The comma belongs to the following member, so none is left over before the closing
        // brace. The caller must write exactly one value before the next Key.
        if (!m_first) m_out += ',';
        m_first = false;
        m_out += '"';
        // The name goes out unescaped, so it must hold no quote, backslash or control character.
        m_out += name;
        m_out += "\":";
        return m_out;
    }
    void Utf8(std::string_view name, std::string_view text) { AppendString(Key(name), text); }
    void Data(std::string_view name, std::string_view cp852) { AppendData(Key(name), cp852); }
    void Number(std::string_view name, std::int64_t value) { Key(name) += std::to_string(value); }
    void Bool(std::string_view name, bool value) { Key(name) += value ? "true" : "false"; }
    void Null(std::string_view name) { Key(name) += "null"; }
    // Windows-1250 words, their CR LF made LF (as Cp1250ToUtf8Lines),
    // converted and escaped in one pass: every error has several.
    void Words(std::string_view name, std::string_view cp1250) { AppendWords(Key(name), cp1250); }
    // Bytes as upper-case hexadecimal, two digits a byte.
    void HexText(std::string_view name, std::string_view bytes) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string& out = Key(name);
        out += '"';
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            // The high half comes first: byte 0x4A becomes 4A.
            out += kDigits[b >> 4];
            out += kDigits[b & 0x0F];
        }
        out += '"';
    }

    static void AppendWords(std::string& out, std::string_view cp1250) {
        const std::array<std::string, 128>& upper = Cp1250UpperUtf8();
        out += '"';
        // Runs of plain ASCII go in one append.
        std::size_t run = 0;
        // run marks the first byte not yet written. For a, CR, LF, b the CR flushes "a" and is
        // dropped, the LF is written as an escape, and the final append adds "b".
        for (std::size_t i = 0; i < cp1250.size(); ++i) {
            const auto b = static_cast<unsigned char>(cp1250[i]);
            if (b >= 0x20 && b < 0x80 && b != '"' && b != '\\') continue;
            out.append(cp1250.data() + run, i - run);
            run = i + 1;
            if (b >= 0x80) {
                out += upper[b - 0x80];
            } else if (b != '\r') {
                AppendEscaped(out, cp1250[i]);
            }
        }
        out.append(cp1250.data() + run, cp1250.size() - run);
        out += '"';
    }

    static void AppendString(std::string& out, std::string_view utf8) {
        out += '"';
        // Runs of bytes that need no escape go in one append.
        std::size_t run = 0;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const auto b = static_cast<unsigned char>(utf8[i]);
            // Bytes from 0x80 up pass unchanged, as they are parts of UTF-8 characters, which JSON
            // takes unescaped. The text must already be valid UTF-8; it is not checked here.
            if (b >= 0x20 && b != '"' && b != '\\') continue;
            out.append(utf8.data() + run, i - run);
            AppendEscaped(out, utf8[i]);
            run = i + 1;
        }
        // Writes what follows the last escape, or the whole text in one go when nothing needed
        // one.
        out.append(utf8.data() + run, utf8.size() - run);
        out += '"';
    }
    static void AppendData(std::string& out, std::string_view cp852) {
        const std::array<std::string, 256>& utf8 = Cp852Utf8();
        out += '"';
        for (char c : cp852) {
            const std::string& character = utf8[static_cast<unsigned char>(c)];
            // A character of one byte is ASCII and may be a quote, a backslash or a control
            // character. Longer ones never need an escape.
            if (character.size() == 1) {
                AppendEscaped(out, character[0]);
            } else {
                out += character;
            }
        }
        out += '"';
    }

private:
    static void AppendEscaped(std::string& out, char c) {
        static constexpr char kDigits[] = "0123456789abcdef";
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
        }
        if (b < 0x20) {
            out += "\\u00";
            out += kDigits[b >> 4];
            out += kDigits[b & 0x0F];
        } else {
            out += c;
        }
    }

    std::string& m_out;
    bool m_first = true;
};

void AppendPlace(std::string& out, const LinePlace& place) {
    ObjectWriter json(out);
    json.Number("line", place.line);
    json.Number("column", place.column);
    json.Number("length", place.length);
}

// The hexadecimal form gives the exact bytes, whatever characters the readable text shows for
// them.
void AppendBytes(std::string& out, std::string_view cp852) {
    ObjectWriter json(out);
    json.Data("text", cp852);
    json.HexText("hex", cp852);
}

void AppendFound(std::string& out, const FoundValue& found) {
    ObjectWriter json(out);
    json.Data("text", found.bytes);
    json.HexText("hex", found.bytes);
    // An empty number means that there is none to report; null keeps the member present, so that a
    // reader always finds it.
    if (found.number.empty()) {
        json.Null("number");
    } else {
        json.Utf8("number", found.number);
    }
    // A negative length leaves out all three members together, whereas a length of 0 is a real
    // value and is written.
    if (found.length >= 0) {  // a length fault
        json.Number("length", found.length);
        json.Utf8("line_end", KeyOf(found.lineEnd));
        json.Bool("surplus_blanks_only", found.surplusBlanksOnly);
    }
}

// Only the members that apply to the rule.
void AppendAllowed(std::string& out, const Allowed& allowed) {
    // Empty texts and lists and negative lengths mark what does not apply. If nothing applies, the
    // result is an empty object, not null.
    ObjectWriter json(out);
    if (!allowed.values.empty()) {
        // This is the output string itself, not a copy: the elements are appended straight behind
        // the member's name.
        std::string& values = json.Key("values");
        values += '[';
        for (std::size_t i = 0; i < allowed.values.size(); ++i) {
            if (i > 0) values += ',';
            ObjectWriter::AppendData(values, allowed.values[i]);
        }
        values += ']';
    }
    if (!allowed.low.empty()) json.Data("low", allowed.low);
    if (!allowed.high.empty()) json.Data("high", allowed.high);
    if (!allowed.form.empty()) json.Utf8("form", allowed.form);
    // The test is against 0 and not for a positive value, so a limit of 0 is still written.
    if (allowed.minLength >= 0) json.Number("min_length", allowed.minLength);
    if (allowed.maxLength >= 0) json.Number("max_length", allowed.maxLength);
    if (allowed.check) {
        const CheckArithmetic& check = *allowed.check;
        // This writer ends with the if block, which closes its object before relation_key can
        // follow in the outer one.
        ObjectWriter arithmetic(json.Key("check"));
        arithmetic.Data("digits", check.digits);
        std::string& weights = arithmetic.Key("weights");
        weights += '[';
        for (std::size_t i = 0; i < check.weights.size(); ++i) {
            if (i > 0) weights += ',';
            weights += std::to_string(check.weights[i]);
        }
        weights += ']';
        arithmetic.Number("weighted_sum", check.weightedSum);
        arithmetic.Number("modulus", check.modulus);
        arithmetic.Number("remainder", check.remainder);
        arithmetic.Number("required_remainder", check.requiredRemainder);
    }
    if (!allowed.relationKey.empty()) {
        std::string& key = json.Key("relation_key");
        key += '[';
        for (std::size_t i = 0; i < allowed.relationKey.size(); ++i) {
            if (i > 0) key += ',';
            // Made anew on each pass, so each pair is closed before the next comma or the closing
            // bracket is written.
            ObjectWriter pair(key);
            pair.Utf8("name", allowed.relationKey[i].first);
            pair.Data("value", allowed.relationKey[i].second);
        }
        key += ']';
    }
}

void AppendBasis(std::string& out, const Basis& basis) {
    ObjectWriter json(out);
    json.Utf8("kind", KeyOf(basis.kind));
    // Beyond kind, the members depend on the kind, so a reader of the JSON has to look at kind
    // first.
    switch (basis.kind) {
    case BasisKind::FormatTable: json.Utf8("table", basis.table); break;
    case BasisKind::HeaderField:
    case BasisKind::PoolingAccount:
        json.Utf8("field", basis.field);
        AppendPlace(json.Key("place"), basis.place);
        json.Data("text", basis.text);
        break;
    case BasisKind::Records: {
        json.Number("count", basis.count);
        json.Utf8("sum", basis.sum);
        std::string& lines = json.Key("uncounted_lines");
        lines += '[';
        for (std::size_t i = 0; i < basis.uncountedLines.size(); ++i) {
            if (i > 0) lines += ',';
            lines += std::to_string(basis.uncountedLines[i]);
        }
        lines += ']';
        break;
    }
    case BasisKind::CheckDay: json.Utf8("day", basis.day); break;
    }
}

void AppendFix(std::string& out, const std::optional<Fix>& fix, const std::vector<VolumeSpan>& volumes) {
    if (!fix) {
        // The caller has already written the member's name, so a value must follow even without a
        // fix.
        out += "null";
        return;
    }
    ObjectWriter json(out);
    json.Utf8("applicability", KeyOf(fix->tier));
    json.Utf8("reason", KeyOf(fix->reason));
    std::string& edits = json.Key("edits");
    edits += '[';
    for (std::size_t i = 0; i < fix->edits.size(); ++i) {
        if (i > 0) edits += ',';
        const ByteEdit& edit = fix->edits[i];
        // Line and column are written as the edit holds them; only the offset is converted, from
        // the joined data to the volume that contains it.
        const VolumePlace at = Locate(volumes, edit.offset);
        ObjectWriter one(edits);
        one.Number("line", edit.place.line);
        one.Number("column", edit.place.column);
        one.Number("delete", edit.place.length);
        one.Number("offset", at.offset);
        one.Utf8("volume", at.name);
        // The inserted bytes are given twice: exactly in hexadecimal, and as text for reading.
        one.HexText("insert_hex", edit.insert);
        one.Data("insert_text", edit.insert);
    }
    edits += ']';
    // A fix of the whole data (line ends, a code page) has no edits.
    if (fix->conversion != DataConversion::None) json.Utf8("conversion", KeyOf(fix->conversion));
}

}  // namespace

// The volumes must be sorted by start, as the search is binary. With starts 0, 100 and 250, offset
// 99 gives the first volume at 99, and offset 100 gives the second at 0. Where volumes share a
// start, the last of them is taken.
VolumePlace Locate(const std::vector<VolumeSpan>& volumes, std::int64_t joinedOffset) {
    const auto after = std::upper_bound(volumes.begin(), volumes.end(), joinedOffset,
                                        [](std::int64_t at, const VolumeSpan& volume) { return at < volume.start; });
    // Reached without volumes, and also for an offset before the first start.
    if (after == volumes.begin()) return {{}, joinedOffset};
    const VolumeSpan& volume = *std::prev(after);
    return {volume.name, joinedOffset - volume.start};
}

// The same conversion as in AppendData, but without quotes or escapes, so the result must still be
// escaped before it goes into JSON.
std::string DataText(std::string_view cp852) {
    const std::array<std::string, 256>& utf8 = Cp852Utf8();
    std::string text;
    // One byte per character is the least needed; the string grows where a character takes more.
    text.reserve(cp852.size());
    for (char c : cp852) text += utf8[static_cast<unsigned char>(c)];
    return text;
}

// Gives the same digits as HexText, as a string of its own without quotes.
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

// Each part is written by its own function into the same string. References from Key stay valid
// while the text grows, because they refer to the string object and not to its buffer.
void AppendExplanationJson(std::string& out, const Explanation& explanation, const std::vector<VolumeSpan>& volumes) {
    ObjectWriter json(out);
    json.Utf8("kind", KeyOf(explanation.kind));
    AppendPlace(json.Key("at"), explanation.at);
    AppendFound(json.Key("found"), explanation.found);
    // Absent and empty differ: without an expected value null is written, while an empty one gives
    // an object whose text and hex are empty strings.
    if (explanation.expected) {
        AppendBytes(json.Key("expected"), *explanation.expected);
    } else {
        json.Null("expected");
    }
    AppendAllowed(json.Key("allowed"), explanation.allowed);
    std::string& basis = json.Key("basis");
    basis += '[';
    for (std::size_t i = 0; i < explanation.basis.size(); ++i) {
        if (i > 0) basis += ',';
        AppendBasis(basis, explanation.basis[i]);
    }
    basis += ']';
    std::string& causes = json.Key("caused_by");
    causes += '[';
    for (std::size_t i = 0; i < explanation.causedBy.size(); ++i) {
        if (i > 0) causes += ',';
        const FaultCause& cause = explanation.causedBy[i];
        ObjectWriter one(causes);
        // A cause is named by rule code, line and column only; its own explanation is not repeated
        // here.
        one.Utf8("rule", InfoOf(cause.rule).code);
        one.Number("line", cause.line);
        one.Number("column", cause.column);
    }
    causes += ']';
    if (explanation.hint == ExplainHint::None) {
        json.Null("hint");
    } else {
        json.Utf8("hint", KeyOf(explanation.hint));
    }
    AppendFix(json.Key("fix"), explanation.fix, volumes);

    const ExplanationWords words = DescribeExplanation(explanation);
    // Declared after json and so destroyed before it, which closes the words first and then the
    // whole explanation. Every member is written, even when its text is empty.
    ObjectWriter text(json.Key("words"));
    text.Words("found", words.found);
    text.Words("expected", words.expected);
    text.Words("allowed", words.allowed);
    text.Words("basis", words.basis);
    text.Words("arithmetic", words.arithmetic);
    text.Words("hint", words.hint);
    text.Words("caused_by", words.causedBy);
    text.Words("fix", words.fix);
}

// The evidence is written as the diagnosis holds it, with first_offset left unconverted; the
// volumes serve only to place the edits of the fix.
void AppendDiagnosisJson(std::string& out, const Diagnosis& diagnosis, const std::vector<VolumeSpan>& volumes) {
    ObjectWriter json(out);
    json.Utf8("kind", KeyOf(diagnosis.kind));
    json.Number("count", diagnosis.count);
    json.Number("first_line", diagnosis.firstLine);
    json.Number("first_offset", diagnosis.firstOffset);
    json.Number("letters", diagnosis.letters);
    json.Number("letters_valid_after", diagnosis.lettersValidAfter);
    AppendFix(json.Key("fix"), diagnosis.fix, volumes);
    json.Words("words", DescribeDiagnosis(diagnosis));
}

}  // namespace lorvik::cli
