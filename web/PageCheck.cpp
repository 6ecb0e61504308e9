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
            fields.push_back({{"name", field.name}, {"column", field.column}, {"width", field.width}});
        }
        m_faults.push_back({{"line", fault.line},
                            {"column", fault.column},
                            {"count", fault.count},
                            {"code", InfoOf(fault.rule).code},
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

Json TotalsOf(std::string_view label, const RecapTotals& totals) {
    // Sums as text: beyond what a JavaScript number holds exactly.
    return {{"label", label},
            {"count11", totals.nCount11},
            {"sum11", std::to_string(totals.llSum11)},
            {"count32", totals.nCount32},
            {"sum32", std::to_string(totals.llSum32)}};
}

Json ValuesOf(const CDataChecker& checker) {
    const HeaderValues& header = checker.Header();
    Json homeBank = Json::array();
    for (std::size_t i = 0; i < kHomeBankRowCount; ++i) {
        const RecapRowText& row = kRecapRowTexts[i];
        homeBank.push_back(TotalsOf(Cp1250ToUtf8(row.label), checker.Totals(row.row)));
    }
    const RecapRowText& otherBanks = kRecapRowTexts[kHomeBankRowCount];
    return {{"fileName", Cp1250ToUtf8(checker.FileName())},
            {"poolingAccount", header.poolingAccount},
            {"fileSeqNo", header.fileSeqNo},
            {"checksum", checker.Checksum()},
            {"companyName", Cp1250ToUtf8(header.companyName)},
            {"creationDate", FormatDate(header.creationDate)},
            {"period", FormatPeriod(header.period)},
            {"lastTransactionDate", FormatDate(checker.LastTransactionDate())},
            {"all", TotalsOf(Cp1250ToUtf8(kTotalLabel), checker.AllTotals())},
            {"homeBank", std::move(homeBank)},
            {"otherBanks", TotalsOf(Cp1250ToUtf8(otherBanks.label), checker.Totals(otherBanks.row))}};
}

}  // namespace

PageCheckOutcome RunPageCheck(const PageCheckRequest& request) {
    PageCheckOutcome outcome;
    PageServices ui(request.firstVolume, request.checkAsItStands);
    PageFaults faults(request.maxFaults);
    const FixedDateClock clock(request.today);
    Json json = Json::object();
    ErrorNumber result = kErrorSuccess;
    try {
        CDataChecker checker(clock);
        checker.SetFaultObserver(&faults);
        result = Run(checker, request.firstVolume, ui);
        // The output of lorvik INPUT OUTPUT: the protocol, or the failure text.
        outcome.protocol = (result == 0) ? checker.GetProtocol() : UnattendedFailureText(result);
        if (result == 0 && faults.Count() == 0) {
            json["values"] = ValuesOf(checker);
        }
        if (result != 0) json["failure"] = Cp1250ToUtf8(checker.ResultMessage());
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
    Json notices = Json::array();
    for (const PageNotice& notice : ui.Notices()) {
        notices.push_back({{"kind", IconName(notice.icon)}, {"text", Cp1250ToUtf8(notice.text)}});
    }
    json["notices"] = std::move(notices);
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
