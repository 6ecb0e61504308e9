#include "web/PageCheck.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/SystemError.h"
#include "base/TextCodec.h"
#include "cli/ExplainJson.h"
#include "cli/UnattendedCheck.h"
#include "engine/DataChecker.h"
#include "engine/ExplainTexts.h"
#include "engine/Fixes.h"
#include "engine/Protocol.h"
#include "input/CheckRun.h"
#include "input/VolumeNames.h"
#include "web/PageServices.h"
#include "web/RecordFields.h"

namespace lorvik::web {

namespace {

using Json = nlohmann::ordered_json;
using cli::VolumeSpan;

// An explanation or a diagnosis as lorvik-check's report writes it, for a
// member of the page's JSON.
Json ExplanationJson(const Explanation& explanation, const std::vector<VolumeSpan>& spans) {
    std::string text;
    cli::AppendExplanationJson(text, explanation, spans);
    return Json::parse(text);
}

Json DiagnosisJson(const Diagnosis& diagnosis, const std::vector<VolumeSpan>& spans) {
    std::string text;
    cli::AppendDiagnosisJson(text, diagnosis, spans);
    return Json::parse(text);
}

// Counts every fault and keeps the first of them with the page's view of
// its line and what its rule expects. Faults of one rule at one column with
// the same "found -> expected" (the same wrong month in a thousand records)
// make one group, which the page lists as one line; a fault past those kept
// still counts in the group of its pair. The faults that offer a fix are
// kept whole, for a corrected copy.
class PageFaults : public FaultObserver {
public:
    explicit PageFaults(std::int64_t most) : m_max(most) {}

    void OnFault(Fault&& fault) override {
        const std::int64_t index = m_count++;
        const std::string pair = fault.explanation ? FoundToExpected(*fault.explanation) : std::string();
        if (fault.explanation && fault.explanation->fix) {
            // Kept for its fix alone: the line and the message may be many.
            Fault fixable = fault;
            fixable.lineBytes.clear();
            fixable.message.clear();
            m_fixable.push_back(std::move(fixable));
        }
        std::string key;
        if (!pair.empty()) {
            key = std::string(InfoOf(fault.rule).code) + '\x1f' + std::to_string(fault.column) + '\x1f' + pair;
            if (const auto known = m_groupOf.find(key); known != m_groupOf.end()) {
                Group& group = m_groups[known->second];
                ++group.count;
                group.lastLine = fault.line;
                if (index < m_max) Keep(fault, pair, known->second);
                return;
            }
        }
        if (index >= m_max) return;
        const std::size_t group = m_groups.size();
        m_groups.push_back({static_cast<std::int64_t>(m_faults.size()), 1, fault.line});
        if (!key.empty()) m_groupOf.emplace(std::move(key), group);
        Keep(fault, pair, group);
    }

    std::int64_t Count() const { return m_count; }
    // The faults kept, each with what its rule expects, the fixes' edits
    // placed in the volumes; call once, at the end, when the volumes are
    // known.
    Json TakeFaults(const std::vector<VolumeSpan>& spans) {
        for (std::size_t i = 0; i < m_explanations.size(); ++i) {
            if (m_explanations[i]) m_faults[i]["explain"] = ExplanationJson(*m_explanations[i], spans);
        }
        m_explanations.clear();
        return std::move(m_faults);
    }
    Json Groups() const {
        Json groups = Json::array();
        for (const Group& group : m_groups) {
            groups.push_back({{"first", group.first}, {"count", group.count}, {"lastLine", group.lastLine}});
        }
        return groups;
    }
    std::vector<Fault> TakeFixable() { return std::move(m_fixable); }

private:
    struct Group {
        std::int64_t first = 0;  // the index of its first fault among those kept
        std::int64_t count = 0;
        std::int64_t lastLine = 0;
    };

    void Keep(Fault& fault, const std::string& pair, std::size_t group) {
        Json fields = Json::array();
        for (const LineField& field : FieldsOfLine(fault.lineBytes, fault.rule)) {
            fields.push_back({{"name", Cp1250ToUtf8(field.name)}, {"column", field.column}, {"width", field.width}});
        }
        const std::int64_t number = m_faults.size() + 1;
        m_faults.push_back({{"line", fault.line},
                            {"column", fault.column},
                            {"count", fault.count},
                            {"code", InfoOf(fault.rule).code},
                            {"title", Cp1250ToUtf8(FaultTitle(number))},
                            {"heading", Cp1250ToUtf8(FaultHeading(number, fault.line, fault.column))},
                            {"message", Cp1250ToUtf8(fault.message)},
                            {"chars", CharactersOfLine(fault.lineBytes)},
                            {"fields", std::move(fields)},
                            {"explain", nullptr},  // written at the end (TakeFaults)
                            {"foundToExpected", pair.empty() ? Json(nullptr) : Json(Cp1250ToUtf8(pair))},
                            {"group", group}});
        m_explanations.push_back(std::move(fault.explanation));
    }

    std::int64_t m_max;
    std::int64_t m_count = 0;
    Json m_faults = Json::array();
    std::vector<std::optional<Explanation>> m_explanations;  // of each fault kept
    std::vector<Group> m_groups;
    std::unordered_map<std::string, std::size_t> m_groupOf;
    std::vector<Fault> m_fixable;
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

// Each volume's name and where it begins in the joined data.
std::vector<VolumeSpan> SpansOf(const std::vector<std::string>& volumes) {
    std::vector<VolumeSpan> spans;
    std::int64_t start = 0;
    for (const std::string& path : volumes) {
        spans.push_back({BaseName(path), start});
        std::error_code failed;
        const auto size = std::filesystem::file_size(path, failed);
        start += failed ? 0 : static_cast<std::int64_t>(size);
    }
    return spans;
}

// The diagnoses of the joined data, read once more from its volumes; none
// when a volume cannot be read.
std::vector<Diagnosis> DiagnosesOf(const std::vector<std::string>& volumes) {
    DataDiagnoser diagnoser;
    std::vector<char> chunk(1 << 20);
    for (const std::string& path : volumes) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return {};
        while (in) {
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            if (in.gcount() > 0) diagnoser.Feed({chunk.data(), static_cast<std::size_t>(in.gcount())});
        }
        if (!in.eof()) return {};
    }
    return diagnoser.Finish();
}

// What a corrected copy would hold: whether there are safe fixes, and the
// fixes to confirm by their words (each once, with how many times it is
// offered), which the page shows beside the warning the person must accept;
// null when nothing is offered.
bool AnyFix(const std::vector<Fault>& fixable, const std::vector<Diagnosis>& diagnoses, bool withConfirmed) {
    return !ChosenEdits(fixable, diagnoses, withConfirmed).empty() ||
           !ChosenConversions(fixable, diagnoses, withConfirmed).empty();
}

Json CorrectionsOf(const std::vector<Fault>& fixable, const std::vector<Diagnosis>& diagnoses) {
    if (!AnyFix(fixable, diagnoses, true)) return nullptr;
    std::map<std::pair<std::string, std::string>, std::int64_t> confirm;
    std::vector<std::pair<std::string, std::string>> order;
    const auto note = [&](const Fix& fix, const std::string& words) {
        if (fix.tier != FixTier::Confirm) return;
        const std::pair<std::string, std::string> key{std::string(KeyOf(fix.reason)), Cp1250ToUtf8(words)};
        if (confirm[key]++ == 0) order.push_back(key);
    };
    for (const Fault& fault : fixable) note(*fault.explanation->fix, DescribeExplanation(*fault.explanation).fix);
    for (const Diagnosis& diagnosis : diagnoses) {
        if (diagnosis.fix) note(*diagnosis.fix, DescribeDiagnosis(diagnosis));
    }
    Json confirmList = Json::array();
    for (const auto& key : order) {
        confirmList.push_back({{"reason", key.first}, {"words", key.second}, {"count", confirm[key]}});
    }
    return {{"safe", AnyFix(fixable, diagnoses, false)}, {"confirm", std::move(confirmList)}};
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

PageCheckOutcome RunPageCheck(const PageCheckRequest& request) {
    PageCheckOutcome outcome;
    PageServices ui(request.firstVolume, request.checkAsItStands);
    PageFaults faults(request.maxFaults);
    const FixedDateClock clock(request.today);
    // Every member is there in every outcome, null where it says nothing.
    Json json = {{"result", kErrorSuccess}, {"failure", nullptr},         {"faultCount", 0},
                 {"faults", Json::array()}, {"notices", Json::array()},   {"volumes", Json::array()},
                 {"question", nullptr},     {"missingVolume", nullptr},   {"values", nullptr},
                 {"groups", Json::array()}, {"diagnoses", Json::array()}, {"corrections", nullptr}};
    ErrorNumber result = kErrorSuccess;
    try {
        CDataChecker checker(clock);
        checker.SetFaultObserver(&faults);
        // Every fault comes with what its rule expects; a clean file costs
        // nothing more.
        checker.SetExplaining(true);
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
    outcome.spans = SpansOf(ui.JoinedVolumes());
    json["faults"] = faults.TakeFaults(outcome.spans);
    json["groups"] = faults.Groups();
    outcome.fixable = faults.TakeFixable();
    // The whole file's diagnoses only where there is something to explain:
    // they read the data once more.
    if (result == kErrorSuccess && faults.Count() > 0 && ui.OpenQuestion().empty()) {
        outcome.diagnoses = DiagnosesOf(ui.JoinedVolumes());
    }
    for (const Diagnosis& diagnosis : outcome.diagnoses)
        json["diagnoses"].push_back(DiagnosisJson(diagnosis, outcome.spans));
    if (result == kErrorSuccess) json["corrections"] = CorrectionsOf(outcome.fixable, outcome.diagnoses);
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

std::string WriteCorrectedCopy(const PageCheckOutcome& outcome, bool withConfirmed, const std::string& folder) {
    const std::vector<ByteEdit> edits = ChosenEdits(outcome.fixable, outcome.diagnoses, withConfirmed);
    // Line ends and code pages are converted in every volume alike.
    const std::vector<DataConversion> conversions =
        ChosenConversions(outcome.fixable, outcome.diagnoses, withConfirmed);
    if ((edits.empty() && conversions.empty()) || outcome.spans.size() != outcome.volumes.size()) {
        throw std::invalid_argument("nothing to fix");
    }
    std::filesystem::create_directories(folder);
    std::string first;
    for (std::size_t i = 0; i < outcome.volumes.size(); ++i) {
        const std::string bytes = ReadWhole(outcome.volumes[i]);
        const std::vector<ByteEdit> own = EditsOfVolume(
            edits, outcome.spans[i].start, static_cast<std::int64_t>(bytes.size()), i + 1 == outcome.volumes.size());
        const std::string path = folder + "/" + outcome.spans[i].name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const std::string corrected = FixedData(bytes, own, conversions);
        out.write(corrected.data(), static_cast<std::streamsize>(corrected.size()));
        if (!out.flush()) throw std::runtime_error("cannot write " + path);
        if (i == 0) first = path;
    }
    return first;
}

}  // namespace lorvik::web
