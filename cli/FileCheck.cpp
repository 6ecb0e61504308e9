#include "cli/FileCheck.h"

#include <exception>
#include <utility>

#include "base/SystemError.h"
#include "engine/DataChecker.h"
#include "cli/UnattendedCheck.h"
#include "engine/UiServices.h"
#include "input/CheckRun.h"
#include "input/VolumeNames.h"

namespace lorvik::cli {

namespace {

// The services of a check that nobody watches: nothing is asked, so the
// input assembly takes a further volume when it exists and otherwise checks
// the data as it stands; every notice is kept to be reported with the file.
class CCollectingServices : public CNoDialogServices {
public:
    MsgAnswer MessageBox(MsgKind kind, std::string_view text, MsgIcon) override {
        m_boxes.emplace_back(text);
        return UnansweredAnswer(kind);  // start nothing nobody asked for
    }
    bool IsInteractive() const override { return false; }

    std::vector<std::string> TakeBoxes() { return std::move(m_boxes); }

private:
    std::vector<std::string> m_boxes;
};

// Counts every fault and keeps the first nMax of them (all when nMax < 0).
class CFaultCollector : public CFaultObserver {
public:
    explicit CFaultCollector(std::int64_t nMax) : m_nMax(nMax) {}

    void OnFault(const Fault& fault) override {
        ++m_nCount;
        if (m_nMax >= 0 && static_cast<std::int64_t>(m_faults.size()) >= m_nMax) return;
        m_faults.push_back(fault);
    }

    std::int64_t Count() const { return m_nCount; }
    std::vector<Fault> TakeFaults() { return std::move(m_faults); }

private:
    std::int64_t m_nMax;
    std::int64_t m_nCount = 0;
    std::vector<Fault> m_faults;
};

FileValues ValuesOf(const CDataChecker& checker) {
    FileValues values;
    values.strFileName = checker.FileName();
    values.wChecksum = checker.Checksum();
    values.header = checker.Header();
    values.strLastTransactionDate = checker.LastTransactionDate();
    values.bTotalsValid = checker.TotalsValid();
    values.totAll = checker.AllTotals();
    for (std::size_t i = 0; i < kRecapRowTexts.size(); ++i) values.rows[i] = checker.Totals(kRecapRowTexts[i].row);
    return values;
}

}  // namespace

std::string ProtocolPathFor(const std::string& strProtocolDir, const std::string& strInput) {
    std::string strPath = strProtocolDir;
    if (!strPath.empty() && strPath.back() != '/') strPath += '/';
    return strPath + BaseName(strInput) + ".txt";
}

FileReport CheckFile(const std::string& strPath, const CheckSettings& settings) {
    FileReport report;
    report.strPath = strPath;
    CCollectingServices ui;
    CFaultCollector collector(settings.nMaxFaults);

    // The text lorvik INPUT OUTPUT would write for this file; none when the
    // check itself failed, as lorvik then writes nothing either.
    std::optional<std::string> protocolText;
    try {
        CDataChecker checker(settings.pClock ? *settings.pClock : CDataChecker::DefaultClock());
        checker.SetFaultObserver(&collector);
        report.nResult = Run(checker, strPath, ui);
        if (report.nResult == 0) {
            report.values = ValuesOf(checker);
            report.outcome = collector.Count() == 0 ? Outcome::Clean : Outcome::DataErrors;
            if (!settings.strProtocolDir.empty()) protocolText = checker.GetProtocol();
        } else {
            report.outcome = Outcome::Failed;
            report.strFailure = checker.ResultMessage();
            if (!settings.strProtocolDir.empty()) protocolText = UnattendedFailureText(report.nResult);
        }
    } catch (...) {
        // A failure of the check itself: its number and the text lorvik
        // INPUT OUTPUT would write, never the exception's own.
        report.nResult = ErrorNumberOfCurrentException();
        report.outcome = Outcome::Failed;
        report.values.reset();
        report.strFailure = UnattendedFailureText(report.nResult);
    }

    report.warnings = ui.TakeBoxes();
    // The warning box of a failed input says what the failure text says.
    if (report.outcome == Outcome::Failed && !report.warnings.empty() && report.warnings.back() == report.strFailure) {
        report.warnings.pop_back();
    }
    report.nFaultCount = collector.Count();
    report.faults = collector.TakeFaults();

    if (!settings.strProtocolDir.empty()) {
        ProtocolCopy copy{ProtocolPathFor(settings.strProtocolDir, strPath), kErrorProgramFailure};
        if (protocolText) {
            try {
                copy.nResult = WriteNewFile(copy.strPath, *protocolText);
            } catch (...) {
                copy.nResult = ErrorNumberOfCurrentException();
            }
        }
        report.protocol = std::move(copy);
    }
    return report;
}

}  // namespace lorvik::cli
