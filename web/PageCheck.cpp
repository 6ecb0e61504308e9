#include "web/PageCheck.h"

#include <exception>
#include <vector>

#include "base/SystemError.h"
#include "base/TextCodec.h"
#include "cli/UnattendedCheck.h"
#include "engine/DataChecker.h"
#include "engine/Protocol.h"
#include "input/VolumeNames.h"
#include "web/Json.h"
#include "web/PageServices.h"
#include "web/RecordFields.h"

namespace lorvik::web {

namespace {

// Counts every fault and keeps the first of them with the page's view of
// its line.
class CPageFaults : public CFaultObserver {
public:
    explicit CPageFaults(std::int64_t nMax) : m_nMax(nMax) { m_json.BeginArray(); }

    void OnFault(const Fault& fault) override {
        if (m_nCount++ >= m_nMax) return;
        m_json.BeginObject();
        m_json.Key("line").Number(fault.line);
        m_json.Key("column").Number(fault.column);
        m_json.Key("count").Number(fault.count);
        m_json.Key("code").String(InfoOf(fault.rule).code);
        m_json.Key("message").String(Cp1250ToUtf8(fault.message));
        m_json.Key("chars").BeginArray();
        for (const std::string& c : CharactersOfLine(fault.lineBytes)) m_json.String(c);
        m_json.EndArray();
        m_json.Key("fields").BeginArray();
        for (const LineField& field : FieldsOfLine(fault.lineBytes, fault.rule)) {
            m_json.BeginObject();
            m_json.Key("name").String(field.name);
            m_json.Key("column").Number(field.nColumn);
            m_json.Key("width").Number(field.nWidth);
            m_json.EndObject();
        }
        m_json.EndArray();
        m_json.EndObject();
    }

    std::int64_t Count() const { return m_nCount; }
    // The array of the faults kept; call once, at the end.
    const std::string& Json() { return m_json.EndArray().Text(); }

private:
    std::int64_t m_nMax;
    std::int64_t m_nCount = 0;
    JsonWriter m_json;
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

void WriteTotals(JsonWriter& json, std::string_view label, const RecapTotals& totals) {
    json.BeginObject();
    json.Key("label").String(label);
    json.Key("count11").Number(totals.nCount11);
    json.Key("sum11").String(std::to_string(totals.llSum11));  // beyond what a JavaScript number holds exactly
    json.Key("count32").Number(totals.nCount32);
    json.Key("sum32").String(std::to_string(totals.llSum32));
    json.EndObject();
}

// RRMM as MM.20RR, as the protocol shows the period.
std::string FormatPeriod(const std::string& strPeriod) {
    if (strPeriod.size() < 4) return strPeriod;
    return strPeriod.substr(2, 2) + ".20" + strPeriod.substr(0, 2);
}

// The home bank's rows in the order of the protocol's table, with its labels.
struct RowLabel {
    RecapRow row;
    std::string_view label;  // UTF-8
};
constexpr RowLabel kHomeRows[] = {
    {RecapRow::Deposits, "Vklady"},       {RecapRow::Lemvo, "Lemva"},     {RecapRow::CurrentAccounts, "Běžné účty"},
    {RecapRow::Loans, "Úvěry"},           {RecapRow::Symbols, "Symbols"}, {RecapRow::CardAccounts, "Kartové účty"},
    {RecapRow::Undetermined, "Neurčeno"},
};

void WriteValues(JsonWriter& json, const CDataChecker& checker) {
    const HeaderValues& header = checker.Header();
    json.BeginObject();
    json.Key("fileName").String(Cp1250ToUtf8(checker.FileName()));
    json.Key("poolingAccount").String(header.strPoolingAccount);
    json.Key("fileSeqNo").String(header.strFileSeqNo);
    json.Key("checksum").Number(checker.Checksum());
    json.Key("companyName").String(Cp1250ToUtf8(header.strCompanyName));
    json.Key("creationDate").String(FormatDate(header.strCreationDate));
    json.Key("period").String(FormatPeriod(header.strPeriod));
    json.Key("lastTransactionDate").String(FormatDate(checker.LastTransactionDate()));
    json.Key("all");
    WriteTotals(json, "Celkem", checker.AllTotals());
    json.Key("homeBank").BeginArray();
    for (const RowLabel& row : kHomeRows) WriteTotals(json, row.label, checker.Totals(row.row));
    json.EndArray();
    json.Key("otherBanks");
    WriteTotals(json, "Ostatní banky", checker.Totals(RecapRow::OtherBanks));
    json.EndObject();
}

}  // namespace

PageCheckOutcome RunPageCheck(const PageCheckRequest& request) {
    PageCheckOutcome outcome;
    CPageServices ui(request.strFirstVolume, request.bCheckAsItStands);
    CPageFaults faults(request.nMaxFaults);
    const CFixedDateClock clock(request.today);
    JsonWriter json;
    json.BeginObject();
    int nResult = 0;
    try {
        CDataChecker checker(clock);
        checker.SetFaultObserver(&faults);
        nResult = checker.Run(request.strFirstVolume, ui);
        // The output of lorvik INPUT OUTPUT: the protocol, or the failure text.
        outcome.protocol = (nResult == 0) ? checker.GetProtocol() : UnattendedFailureText(nResult);
        if (nResult == 0 && faults.Count() == 0) {
            json.Key("values");
            WriteValues(json, checker);
        }
        if (nResult != 0) json.Key("failure").String(Cp1250ToUtf8(checker.ResultMessage()));
    } catch (const std::exception& e) {
        // As lorvik INPUT OUTPUT: a failure of the check itself is result 1.
        nResult = kErrorProgramFailure;
        outcome.protocol = UnattendedFailureText(nResult);
        json.Key("failure").String(e.what());
    }
    json.Key("result").Number(nResult);
    json.Key("faultCount").Number(faults.Count());
    json.Key("faults").Raw(faults.Json());
    json.Key("notices").BeginArray();
    for (const PageNotice& notice : ui.Notices()) {
        json.BeginObject();
        json.Key("kind").String(IconName(notice.icon));
        json.Key("text").String(Cp1250ToUtf8(notice.text));
        json.EndObject();
    }
    json.EndArray();
    json.Key("volumes").BeginArray();
    for (const std::string& strVolume : ui.JoinedVolumes()) json.String(strVolume);
    json.EndArray();
    if (!ui.OpenQuestion().empty()) {
        json.Key("question").String(Cp1250ToUtf8(ui.OpenQuestion()));
        json.Key("missingVolume").String(BaseName(ui.MissingVolume()));
    }
    json.EndObject();
    outcome.json = json.Text();
    outcome.volumes = ui.JoinedVolumes();
    return outcome;
}

}  // namespace lorvik::web
