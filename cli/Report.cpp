/*
 * Turns a finished file report into output, either a JSON object on one line for programs or plain
 * text for people, and adds reports up into a closing tally. The JSON path dumps the members
 * before the errors, appends errors and diagnoses as raw text, and closes with the members that
 * follow them; the writer callback receives this in pieces, and a string-building variant merely
 * collects them. The text path builds a summary, which the explained listing reuses as its ending.
 * Reports are only read here, and the tally is the one thing changed, in the caller's hands.
 * Windows-1250 texts are converted to UTF-8 on the way out.
 */
#include "cli/Report.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "base/CharTables.h"
#include "base/SystemError.h"
#include "base/TextCodec.h"
#include "cli/ExplainJson.h"
#include "engine/ExplainTexts.h"
#include "input/VolumeNames.h"
#include "rules/RuleCode.h"

namespace lorvik::cli {

namespace {

using Json = nlohmann::ordered_json;

// A value taken from the data as it stands (CP852 bytes), in UTF-8; null
// when the rules did not accept one.
Json DataValueOrNull(const std::string& cp852) {
    if (cp852.empty()) return nullptr;
    return DataText(cp852);
}

// A turnover code of the header, or null where the header gave none (-1).
Json CodeOrNull(int turnoverCode) { return turnoverCode < 0 ? Json(nullptr) : Json(turnoverCode); }

// In this JSON library a braced list whose elements are all pairs beginning with a string becomes
// an object, so the nested braces here give objects and not arrays. An element that is not such a
// pair would turn the list around it into an array.
Json TotalsJson(const RecapTotals& totals) {
    return Json{{"payments", {{"count", totals.nCount11}, {"sum", totals.llSum11}}},
                {"collections", {{"count", totals.nCount32}, {"sum", totals.llSum32}}}};
}

const char* StatusName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Clean: return "ok";
    case Outcome::DataErrors: return "errors";
    case Outcome::Failed: return "failed";
    }
    // Reached only by a value that is none of the enumerators; such a report counts as failed.
    return "failed";
}

// The record kind of a fault. The symbol rules judge three kinds of line,
// told apart by the tag the line begins with.
Json RecordOf(const Fault& fault) {
    const RuleInfo& info = InfoOf(fault.rule);
    if (info.record.empty()) return nullptr;
    if (info.record != "SYM") return std::string(info.record);
    // A line shorter than three bytes gives a shorter tag, which matches none of the three, so the
    // record becomes null. For "VK:123" the tag is "VK:" and the record "VK".
    const std::string tag = fault.lineBytes.substr(0, 3);
    if (tag == "VK:" || tag == "VS:" || tag == "SS:") return tag.substr(0, 2);
    return nullptr;  // the run loop judges only lines with one of these tags as symbol lines
}

// The indent of -1 keeps the object on a single line, which the one-line-per-file format depends
// on. Non-ASCII characters stay as UTF-8 instead of being escaped, and the replace handler puts
// U+FFFD for invalid bytes where the default handler would throw.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The members of version 1; version 2 adds the explanation to them.
Json FaultJson(const Fault& fault) {
    // The result must stay a non-empty object: WriteErrors cuts off its closing brace and appends
    // a further member behind a comma.
    const RuleInfo& info = InfoOf(fault.rule);
    return Json{
        {"rule", std::string(info.code)},
        {"record", RecordOf(fault)},
        {"field", std::string(info.field)},
        {"line", fault.line},
        {"column", fault.column + 1},  // counted from 1, as the protocol prints it
        {"length", fault.count},
        {"message", Cp1250ToUtf8Lines(fault.message)},
        {"data", Hex(fault.lineBytes)},
    };
}

// Each volume's name and where it begins in the joined data, for placing
// the fixes' edits.
std::vector<VolumeSpan> SpansOf(const std::vector<Volume>& volumes) {
    std::vector<VolumeSpan> spans;
    std::int64_t start = 0;
    for (const Volume& volume : volumes) {
        // The start is taken before the size is added, so volumes of 100 and 50 bytes begin at 0
        // and 100. The volumes must therefore be in the order in which they were joined.
        spans.push_back({BaseName(volume.path), start});
        start += volume.size;
    }
    return spans;
}

// What a JSON line is written in: pieces of about this size, so that a
// file with an error in every record is never held as one long text.
constexpr std::size_t kWrittenPiece = 1 << 16;

// The errors of a file as a JSON array, handed to write piece by piece;
// the explanations written straight into the text after the members of
// version 1. False when a write failed.
bool WriteErrors(std::string& out, const FileReport& report, const std::vector<VolumeSpan>& spans, int version,
                 const std::function<bool(std::string_view)>& write) {
    // The text already in out goes out with the first piece. On success whatever is left after the
    // last full piece, at least the closing bracket, stays in out, and the caller has to write it.
    out += '[';
    for (std::size_t i = 0; i < report.faults.size(); ++i) {
        const Fault& fault = report.faults[i];
        if (i > 0) out += ',';
        out += Dump(FaultJson(fault));
        if (version >= 2) {
            // Works because Dump ends exactly with the brace, with no blank or line end after it.
            // The brace is put back once the explanation is in.
            out.pop_back();  // the object's closing brace
            out += ",\"explain\":";
            if (fault.explanation) {
                AppendExplanationJson(out, *fault.explanation, spans);
            } else {
                out += "null";
            }
            out += '}';
        }
        // Tested only after a whole fault, so a piece may be longer than the limit, but a fault's
        // object is not split between two pieces. Clearing after the write keeps the same fault
        // from being sent twice.
        if (out.size() >= kWrittenPiece) {
            if (!write(out)) return false;
            out.clear();
        }
    }
    out += ']';
    return true;
}

// The corrected copy: where it went, how many edits, and its own verdict.
Json FixedCopyJson(const FixedCopy& copy) {
    // A copy with nothing to fix has a successful result but no paths, and its outcome is still
    // the initial Failed. Without the test for paths it would be shown as a failed check; with it,
    // status and error count are null.
    const bool checked = copy.result == kErrorSuccess && !copy.paths.empty();
    return Json{{"edits", copy.edits},
                {"paths", copy.paths},
                {"result", copy.result},
                {"status", checked ? Json(StatusName(copy.outcome)) : Json(nullptr)},
                {"error_count", checked ? Json(copy.faultCount) : Json(nullptr)}};
}

// The colour is reset after the text, so what follows on the line is plain again. With colour off
// the text comes back unchanged, without escape sequences.
std::string Paint(const std::string& text, const char* colourCode, bool colour) {
    if (!colour) return text;
    return std::string("\x1b[") + colourCode + "m" + text + "\x1b[0m";
}

constexpr const char* kGreen = "32";
constexpr const char* kRed = "31";
constexpr const char* kBoldRed = "1;31";
constexpr const char* kYellow = "33";

// Only exactly 1 takes the singular: "1 error", but "0 errors" and "2 errors".
std::string Plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Windows-1250 words as UTF-8 lines indented by four blanks; the first one
// not indented when it continues a line already begun. Empty lines go.
std::string IndentedLines(const std::string& cp1250, bool continuesLine) {
    std::string text;
    bool first = true;
    std::size_t start = 0;
    const std::string utf8 = Cp1250ToUtf8Lines(cp1250);
    // The bound includes the size itself, so an empty text still gets one pass. After the last
    // line, start becomes size + 1 and the loop ends.
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos) end = utf8.size();
        const std::string line = utf8.substr(start, end - start);
        // An empty first line is kept when it continues a line, because the caller's line still
        // needs its line end. With continuesLine set, "a\n\nb" becomes "a", then "b" indented by
        // four blanks; an empty text becomes a single line end.
        if (!line.empty() || (first && continuesLine)) {
            text += (first && continuesLine) ? line : "    " + line;
            text += "\n";
            first = false;
        }
        start = end + 1;
    }
    return text;
}

std::string FixedCopyLine(const FixedCopy& copy, bool colour) {
    // A failure is tested before the empty path list, so that a copy that could not be written is
    // not reported as having nothing to fix.
    if (copy.result != kErrorSuccess) {
        std::string line =
            "  " + Paint("fixed copy not written", kBoldRed, colour) + " (error " + std::to_string(CodeOf(copy.result));
        const std::string reason = OneLine(GetSystemErrorText(copy.result));
        if (!reason.empty()) line += ": " + reason;
        return line + ")\n";
    }
    if (copy.paths.empty()) return "  fixed copy: nothing to fix\n";
    std::string line = "  fixed copy: ";
    for (std::size_t i = 0; i < copy.paths.size(); ++i) line += (i ? ", " : "") + copy.paths[i];
    line += " (" + Plural(copy.edits, "edit", "edits") + "): ";
    switch (copy.outcome) {
    case Outcome::Clean: line += Paint("OK", kGreen, colour); break;
    case Outcome::DataErrors:
        line += Paint(Plural(copy.faultCount, "error", "errors"), kRed, colour);
        if (copy.firstFault) {
            line += ", first: line " + std::to_string(copy.firstFault->line) + ", column " +
                    std::to_string(copy.firstFault->column + 1) + " [" +
                    std::string(InfoOf(copy.firstFault->rule).code) + "]";
        }
        break;
    case Outcome::Failed:
        // The number shown is the copy's own check result; the write result is known to be success
        // at this point.
        line += Paint("not checked (error " + std::to_string(CodeOf(copy.checkResult)) + ")", kBoldRed, colour);
        break;
    }
    return line + "\n";
}

}  // namespace

std::string OneLine(const std::string& cp1250) {
    std::string line;
    std::string piece;
    // Does nothing for an empty piece, so CR LF pairs and blank lines add no extra blanks, and
    // none stands at either end: "a\r\n\r\nb" becomes "a b".
    auto flush = [&] {
        if (piece.empty()) return;
        if (!line.empty()) line += ' ';
        line += piece;
        piece.clear();
    };
    // Splitting byte by byte after the conversion is sound, since in UTF-8 the bytes of CR and LF
    // never occur inside a longer character.
    for (char c : Cp1250ToUtf8(cp1250)) {
        if (c == '\r' || c == '\n') {
            flush();
        } else {
            piece += c;
        }
    }
    // The last line may have no line end, and would otherwise be lost.
    flush();
    return line;
}

std::string FormatJsonLine(const FileReport& report, int version) {
    std::string line;
    // The callback cannot refuse a piece, so the result needs no test.
    WriteJsonLine(report, version, [&line](std::string_view piece) {
        line += piece;
        return true;
    });
    return line;
}

bool WriteJsonLine(const FileReport& report, int version, const std::function<bool(std::string_view)>& write) {
    // The ordered JSON type keeps members in the order they are assigned, so moving an assignment
    // moves the member in the output.
    Json file;
    file["schema"] = version;
    file["file"] = report.path;
    file["status"] = StatusName(report.outcome);
    file["result"] = report.result;
    file["failure"] = report.outcome == Outcome::Failed ? Json(Cp1250ToUtf8Lines(report.failure)) : Json(nullptr);

    if (report.values) {
        const FileValues& v = *report.values;
        file["name"] = Cp1250ToUtf8(v.fileName);
        file["checksum"] = v.checksum;
        file["header"] = Json{
            {"pooling_account", DataValueOrNull(v.header.poolingAccount)},
            {"file_seq_no", DataValueOrNull(v.header.fileSeqNo)},
            {"creation_date", DataValueOrNull(v.header.creationDate)},
            {"period", DataValueOrNull(v.header.period)},
            {"company_name", v.header.companyName.empty() ? Json(nullptr) : Json(Cp1250ToUtf8(v.header.companyName))},
            {"payment_turnover_code", CodeOrNull(v.header.paymentTurnoverCode)},
            {"collection_turnover_code", CodeOrNull(v.header.collectionTurnoverCode)},
            {"last_transaction_date", DataValueOrNull(v.lastTransactionDate)},
        };
        Json totals;
        totals["complete"] = v.totalsValid;
        totals["all"] = TotalsJson(v.totAll);
        RecapTotals home;
        // The home bank total is not stored but summed from the first kHomeBankRowCount rows, so
        // it relies on those rows standing first in kRecapRowTexts.
        for (std::size_t i = 0; i < kHomeBankRowCount; ++i) home += v.rows[i];
        totals["home_bank"] = TotalsJson(home);
        for (std::size_t i = 0; i < kRecapRowTexts.size(); ++i)
            totals[std::string(kRecapRowTexts[i].key)] = TotalsJson(v.rows[i]);
        file["totals"] = std::move(totals);
    } else {
        // The same keys are written as null when there are no values, so that readers find them in
        // every object.
        file["name"] = nullptr;
        file["checksum"] = nullptr;
        file["header"] = nullptr;
        file["totals"] = nullptr;
    }

    // Started as an array explicitly: a default value with nothing pushed would be written as null
    // instead of [].
    Json warnings = Json::array();
    for (const std::string& warning : report.warnings) warnings.push_back(Cp1250ToUtf8Lines(warning));
    file["warnings"] = std::move(warnings);

    // Counts every fault found, so it can exceed the length of the errors array when only some
    // faults were kept.
    file["error_count"] = report.faultCount;

    // The members before the errors, the errors and diagnoses as text, then
    // the members after them.
    Json after;
    if (report.protocol) {
        after["protocol"] = Json{{"path", report.protocol->path}, {"result", report.protocol->result}};
    } else {
        after["protocol"] = nullptr;
    }
    if (version >= 2) after["fixed_copy"] = report.fixed ? FixedCopyJson(*report.fixed) : Json(nullptr);

    // Paths need not be valid UTF-8; such bytes show as U+FFFD.
    std::string line = Dump(file);
    // Room for a full piece and the fault that carries it over the limit, to spare most
    // reallocations.
    line.reserve(kWrittenPiece * 2);
    line.pop_back();  // its closing brace
    line += ",\"errors\":";
    const std::vector<VolumeSpan> spans = SpansOf(report.volumes);
    if (!WriteErrors(line, report, spans, version, write)) return false;
    if (version >= 2) {
        line += ",\"diagnoses\":[";
        for (std::size_t i = 0; i < report.diagnoses.size(); ++i) {
            if (i > 0) line += ',';
            AppendDiagnosisJson(line, report.diagnoses[i], spans);
        }
        line += ']';
    }
    line += ',';
    // The protocol member is always set, so this text is never an empty object and the comma
    // before it is valid. Its closing brace ends the whole file object.
    line += Dump(after).substr(1);  // without its opening brace
    line += '\n';
    return write(line);
}

std::string FormatSummary(const FileReport& report, bool colour, bool firstError) {
    std::string text = report.path + ": ";
    switch (report.outcome) {
    case Outcome::Clean: text += Paint("OK", kGreen, colour); break;
    case Outcome::DataErrors: text += Paint(Plural(report.faultCount, "error", "errors"), kRed, colour); break;
    case Outcome::Failed:
        text += Paint("not checked (error " + std::to_string(CodeOf(report.result)) + ")", kBoldRed, colour);
        text += ": " + OneLine(report.failure);
        break;
    }
    text += "\n";

    // The list can be empty despite a positive count, when the settings keep no faults in detail;
    // front() must not be called then.
    if (firstError && report.outcome == Outcome::DataErrors && !report.faults.empty()) {
        const Fault& first = report.faults.front();
        text += "  first error: line " + std::to_string(first.line) + ", column " + std::to_string(first.column + 1) +
                " [" + std::string(InfoOf(first.rule).code) + "]: " + OneLine(first.message) + "\n";
    }
    for (const std::string& warning : report.warnings) {
        text += "  " + Paint("warning", kYellow, colour) + ": " + OneLine(warning) + "\n";
    }
    if (report.protocol && report.protocol->result != kErrorSuccess) {
        text += "  " + Paint("protocol not written", kBoldRed, colour) + ": " + report.protocol->path + " (error " +
                std::to_string(CodeOf(report.protocol->result));
        const std::string reason = OneLine(GetSystemErrorText(report.protocol->result));
        if (!reason.empty()) text += ": " + reason;
        text += ")\n";
    }
    if (report.fixed) text += FixedCopyLine(*report.fixed, colour);
    return text;
}

std::string FormatExplained(const FileReport& report, bool colour) {
    std::string text;
    for (const Diagnosis& diagnosis : report.diagnoses) {
        // IndentedLines supplies the line end, and its later lines are indented below this one.
        text += report.path + ":" + std::to_string(diagnosis.firstLine) + ": " + Paint("diagnosis", kYellow, colour) +
                ": " + IndentedLines(DescribeDiagnosis(diagnosis), true);
    }
    for (const Fault& fault : report.faults) {
        text += report.path + ":" + std::to_string(fault.line) + "." + std::to_string(fault.column + 1) + ": " +
                Paint(std::string(InfoOf(fault.rule).code), kRed, colour) + ": " + OneLine(fault.message) + "\n";
        if (!fault.explanation) continue;
        const ExplanationWords words = DescribeExplanation(*fault.explanation);
        // What was found, what is expected or allowed and why, the
        // consequence of an earlier fault, and the fix with its tier.
        for (const std::string* part : {&words.found, &words.expected, &words.allowed, &words.basis, &words.arithmetic,
                                        &words.hint, &words.causedBy, &words.fix}) {
            if (!part->empty()) text += IndentedLines(*part, false);
        }
    }
    // The first error is left out of the summary, because the kept errors have just been listed.
    return text + FormatSummary(report, colour, false);
}

// A report raises exactly one of the three outcome counters, which is what lets FormatTally get
// the number of files by adding them. The counters for unwritten protocols and copies are
// independent and may rise for the same report.
void Count(Tally& tally, const FileReport& report) {
    switch (report.outcome) {
    case Outcome::Clean: ++tally.clean; break;
    case Outcome::DataErrors: ++tally.withErrors; break;
    case Outcome::Failed: ++tally.failed; break;
    }
    if (report.protocol && report.protocol->result != kErrorSuccess) ++tally.protocolsNotWritten;
    if (report.fixed && report.fixed->result != kErrorSuccess) ++tally.fixedCopiesNotWritten;
}

std::string FormatTally(const Tally& tally, bool colour) {
    const int files = tally.clean + tally.withErrors + tally.failed;
    // With 2 clean, 1 faulty and 0 failed the line reads "3 files: 2 OK, 1 with errors, 0 not
    // checked"; zero counts are shown here, while the two below appear only when positive.
    std::string text = Plural(files, "file", "files") + ": " +
                       Paint(std::to_string(tally.clean) + " OK", kGreen, colour) + ", " +
                       Paint(std::to_string(tally.withErrors) + " with errors", kRed, colour) + ", " +
                       Paint(std::to_string(tally.failed) + " not checked", kBoldRed, colour);
    if (tally.protocolsNotWritten > 0) {
        text +=
            ", " + Paint(Plural(tally.protocolsNotWritten, "protocol", "protocols") + " not written", kBoldRed, colour);
    }
    if (tally.fixedCopiesNotWritten > 0) {
        text += ", " + Paint(Plural(tally.fixedCopiesNotWritten, "fixed copy", "fixed copies") + " not written",
                             kBoldRed, colour);
    }
    return text + "\n";
}

}  // namespace lorvik::cli
