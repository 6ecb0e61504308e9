#include "web/PageCheck.h"

#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/SystemError.h"
#include "base/TextCodec.h"
#include "cli/UnattendedCheck.h"
#include "engine/DataChecker.h"
#include "engine/Protocol.h"
#include "input/CheckRun.h"
#include "input/VolumeNames.h"
#include "web/PageServices.h"
#include "web/RecordFields.h"

namespace lorvik::web {

namespace {

using Json = nlohmann::ordered_json;

// Counts every fault and keeps the first of them with the page's view of
// its line.
class PageFaults : public FaultObserver {
public:
    explicit PageFaults(std::int64_t most) : m_max(most) {}

    void OnFault(const Fault& fault) override {
        if (m_count++ >= m_max) return;
        Json fields = Json::array();
        for (const LineField& field : FieldsOfLine(fault.lineBytes, fault.rule)) {
            fields.push_back({{"name", Cp1250ToUtf8(field.name)}, {"column", field.column}, {"width", field.width}});
        }
        m_faults.push_back({{"line", fault.line},
                            {"column", fault.column},
                            {"count", fault.count},
                            {"code", InfoOf(fault.rule).code},
                            {"title", Cp1250ToUtf8(FaultTitle(m_count))},
                            {"heading", Cp1250ToUtf8(FaultHeading(m_count, fault.line, fault.column))},
                            {"message", Cp1250ToUtf8(fault.message)},
                            {"chars", CharactersOfLine(fault.lineBytes)},
                            {"fields", std::move(fields)}});
    }

    std::int64_t Count() const { return m_count; }
    // The faults kept; call once, at the end.
    Json Take() { return std::move(m_faults); }

private:
    std::int64_t m_max;
    std::int64_t m_count = 0;
    Json m_faults = Json::array();
};

const char* IconName(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information: return "information";
    case MsgIcon::Question: return "question";
    case MsgIcon::Warning:
    case MsgIcon::None: break;
    }
    return "warning";
}

// A row of the recapitulation as the page shows it: its label, the group it
// belongs to ("" or the home bank), the counts and sums, and those as the
// protocol writes them. Sums also as the text of their hundredths: they go
// beyond what a JavaScript number holds exactly.
Json RecapRowOf(std::string_view label, std::string_view group, const RecapTotals& totals) {
    return {{"label", Cp1250ToUtf8(label)},
            {"group", Cp1250ToUtf8(group)},
            {"count11", totals.nCount11},
            {"sum11", std::to_string(totals.llSum11)},
            {"count32", totals.nCount32},
            {"sum32", std::to_string(totals.llSum32)},
            {"shown",
             {{"count11", Cp1250ToUtf8(CountText(totals.nCount11))},
              {"sum11", Cp1250ToUtf8(AmountText(totals.llSum11))},
              {"count32", Cp1250ToUtf8(CountText(totals.nCount32))},
              {"sum32", Cp1250ToUtf8(AmountText(totals.llSum32))}}}};
}

// The protocol's values of the file, labelled as the protocol labels them,
// and the rows of its recapitulation that hold records, the whole file's
// first.
Json ValuesOf(const CDataChecker& checker) {
    Json header = Json::array();
    for (const ProtocolItemText& item : kProtocolItems) {
        if (item.item == ProtocolItem::ProgramVersion) continue;
        header.push_back(
            {{"label", Cp1250ToUtf8(item.label)}, {"value", Cp1250ToUtf8(ProtocolValue(checker, item.item))}});
    }
    // A group whose one row is its sum (the other banks) is shown by the
    // group's name.
    Json recap = Json::array();
    for (const RecapLine& line : RecapitulationLines(checker.AllFileTotals())) {
        const bool byGroupName = !line.group.empty() && line.group != kHomeBankName;
        recap.push_back(byGroupName ? RecapRowOf(line.group, "", line.totals)
                                    : RecapRowOf(line.label, line.group, line.totals));
    }
    return {{"header", std::move(header)}, {"recap", std::move(recap)}};
}

}  // namespace

PageCheckOutcome RunPageCheck(const PageCheckRequest& request) {
    PageCheckOutcome outcome;
    PageServices ui(request.firstVolume, request.checkAsItStands);
    PageFaults faults(request.maxFaults);
    const FixedDateClock clock(request.today);
    // Every member is there in every outcome, null where it says nothing.
    Json json = {{"result", kErrorSuccess}, {"failure", nullptr},       {"faultCount", 0},
                 {"faults", Json::array()}, {"notices", Json::array()}, {"volumes", Json::array()},
                 {"question", nullptr},     {"missingVolume", nullptr}, {"values", nullptr}};
    ErrorNumber result = kErrorSuccess;
    try {
        CDataChecker checker(clock);
        checker.SetFaultObserver(&faults);
        result = Run(checker, request.firstVolume, ui);
        // The output of lorvik INPUT OUTPUT: the protocol, or the failure text.
        outcome.protocol = (result == kErrorSuccess) ? checker.GetProtocol() : UnattendedFailureText(result);
        if (result == kErrorSuccess && faults.Count() == 0) json["values"] = ValuesOf(checker);
        if (result != kErrorSuccess) json["failure"] = Cp1250ToUtf8(checker.ResultMessage());
    } catch (...) {
        // As lorvik INPUT OUTPUT: a failure of the check itself is its
        // number, told with its Czech text.
        result = ErrorNumberOfCurrentException();
        outcome.protocol = UnattendedFailureText(result);
        json["failure"] = Cp1250ToUtf8(outcome.protocol);
    }
    json["result"] = result;
    json["faultCount"] = faults.Count();
    json["faults"] = faults.Take();
    for (const PageNotice& notice : ui.Notices()) {
        json["notices"].push_back({{"kind", IconName(notice.icon)}, {"text", Cp1250ToUtf8(notice.text)}});
    }
    json["volumes"] = ui.JoinedVolumes();
    if (!ui.OpenQuestion().empty()) {
        json["question"] = Cp1250ToUtf8(ui.OpenQuestion());
        json["missingVolume"] = BaseName(ui.MissingVolume());
    }
    // A byte that is not UTF-8 (in a failure text naming a path) is replaced.
    outcome.json = json.dump(-1, ' ', false, Json::error_handler_t::replace);
    outcome.volumes = ui.JoinedVolumes();
    return outcome;
}

}  // namespace lorvik::web
