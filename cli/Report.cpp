#include "cli/Report.h"

#include <nlohmann/json.hpp>

#include "base/CharTables.h"
#include "rules/RuleCode.h"
#include "base/TextCodec.h"
#include "base/SystemError.h"

namespace lorvik::cli {

namespace {

using Json = nlohmann::ordered_json;

// A value taken from the data as it stands (CP852 bytes), in UTF-8; null
// when the rules did not accept one.
Json DataValueOrNull(const std::string& cp852) {
    if (cp852.empty()) return nullptr;
    std::string cp1250;
    for (char c : cp852) cp1250 += static_cast<char>(kCp852ToCp1250[static_cast<unsigned char>(c)]);
    return Cp1250ToUtf8(cp1250);
}

// A turnover code of the header, or null where the header gave none (-1).
Json CodeOrNull(int turnoverCode) { return turnoverCode < 0 ? Json(nullptr) : Json(turnoverCode); }

Json TotalsJson(const RecapTotals& totals) {
    return Json{{"payments", {{"count", totals.nCount11}, {"sum", totals.llSum11}}},
                {"collections", {{"count", totals.nCount32}, {"sum", totals.llSum32}}}};
}

std::string Hex(const std::string& bytes) {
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

// The record kind of a fault. The symbol rules judge three kinds of line,
// told apart by the tag the line begins with.
Json RecordOf(const Fault& fault) {
    const RuleInfo& info = InfoOf(fault.rule);
    if (info.record.empty()) return nullptr;
    if (info.record != "SYM") return std::string(info.record);
    const std::string tag = fault.lineBytes.substr(0, 3);
    if (tag == "VK:" || tag == "VS:" || tag == "SS:") return tag.substr(0, 2);
    return nullptr;  // the run loop judges only lines with one of these tags as symbol lines
}

Json FaultJson(const Fault& fault) {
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

const char* StatusName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Clean: return "ok";
    case Outcome::DataErrors: return "errors";
    case Outcome::Failed: return "failed";
    }
    return "failed";
}

std::string Paint(const std::string& text, const char* colourCode, bool colour) {
    if (!colour) return text;
    return std::string("\x1b[") + colourCode + "m" + text + "\x1b[0m";
}

constexpr const char* kGreen = "32";
constexpr const char* kRed = "31";
constexpr const char* kBoldRed = "1;31";
constexpr const char* kYellow = "33";

std::string Plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string OneLine(const std::string& cp1250) {
    std::string line;
    std::string piece;
    auto flush = [&] {
        if (piece.empty()) return;
        if (!line.empty()) line += ' ';
        line += piece;
        piece.clear();
    };
    for (char c : Cp1250ToUtf8(cp1250)) {
        if (c == '\r' || c == '\n') {
            flush();
        } else {
            piece += c;
        }
    }
    flush();
    return line;
}

std::string FormatJsonLine(const FileReport& report) {
    Json file;
    file["schema"] = kJsonSchemaVersion;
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
        for (std::size_t i = 0; i < kHomeBankRowCount; ++i) home += v.rows[i];
        totals["home_bank"] = TotalsJson(home);
        for (std::size_t i = 0; i < kRecapRowTexts.size(); ++i)
            totals[std::string(kRecapRowTexts[i].key)] = TotalsJson(v.rows[i]);
        file["totals"] = std::move(totals);
    } else {
        file["name"] = nullptr;
        file["checksum"] = nullptr;
        file["header"] = nullptr;
        file["totals"] = nullptr;
    }

    Json warnings = Json::array();
    for (const std::string& warning : report.warnings) warnings.push_back(Cp1250ToUtf8Lines(warning));
    file["warnings"] = std::move(warnings);

    file["error_count"] = report.faultCount;
    Json errors = Json::array();
    for (const Fault& fault : report.faults) errors.push_back(FaultJson(fault));
    file["errors"] = std::move(errors);

    if (report.protocol) {
        file["protocol"] = Json{{"path", report.protocol->path}, {"result", report.protocol->result}};
    } else {
        file["protocol"] = nullptr;
    }
    // Paths need not be valid UTF-8; such bytes show as U+FFFD.
    return file.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string FormatSummary(const FileReport& report, bool colour) {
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

    if (report.outcome == Outcome::DataErrors && !report.faults.empty()) {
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
    return text;
}

void Count(Tally& tally, const FileReport& report) {
    switch (report.outcome) {
    case Outcome::Clean: ++tally.clean; break;
    case Outcome::DataErrors: ++tally.withErrors; break;
    case Outcome::Failed: ++tally.failed; break;
    }
    if (report.protocol && report.protocol->result != kErrorSuccess) ++tally.protocolsNotWritten;
}

std::string FormatTally(const Tally& tally, bool colour) {
    const int files = tally.clean + tally.withErrors + tally.failed;
    std::string text = Plural(files, "file", "files") + ": " +
                       Paint(std::to_string(tally.clean) + " OK", kGreen, colour) + ", " +
                       Paint(std::to_string(tally.withErrors) + " with errors", kRed, colour) + ", " +
                       Paint(std::to_string(tally.failed) + " not checked", kBoldRed, colour);
    if (tally.protocolsNotWritten > 0) {
        text +=
            ", " + Paint(Plural(tally.protocolsNotWritten, "protocol", "protocols") + " not written", kBoldRed, colour);
    }
    return text + "\n";
}

}  // namespace lorvik::cli
