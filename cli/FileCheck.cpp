#include "cli/FileCheck.h"

#include <exception>
#include <utility>

#include "base/SystemCalls.h"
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
class CollectingServices : public NoDialogServices {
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

// Counts every fault and keeps the first most of them (all when most < 0).
class FaultCollector : public FaultObserver {
public:
    explicit FaultCollector(std::int64_t most) : m_max(most) {}

    void OnFault(const Fault& fault) override {
        ++m_count;
        if (m_max >= 0 && static_cast<std::int64_t>(m_faults.size()) >= m_max) return;
        m_faults.push_back(fault);
    }

    std::int64_t Count() const { return m_count; }
    std::vector<Fault> TakeFaults() { return std::move(m_faults); }

private:
    std::int64_t m_max;
    std::int64_t m_count = 0;
    std::vector<Fault> m_faults;
};

FileValues ValuesOf(const CDataChecker& checker) {
    FileValues values;
    values.fileName = checker.FileName();
    values.checksum = checker.Checksum();
    values.header = checker.Header();
    values.lastTransactionDate = checker.LastTransactionDate();
    values.totalsValid = checker.TotalsValid();
    values.totAll = checker.AllTotals();
    for (std::size_t i = 0; i < kRecapRowTexts.size(); ++i) values.rows[i] = checker.Totals(kRecapRowTexts[i].row);
    return values;
}

}  // namespace

std::string ProtocolPathFor(const std::string& protocolDir, const std::string& input) {
    std::string path = protocolDir;
    if (!path.empty() && !IsPathSeparator(path.back())) path += '/';
    return path + BaseName(input) + ".txt";
}

FileReport CheckFile(const std::string& path, const CheckSettings& settings) {
    FileReport report;
    report.path = path;
    CollectingServices ui;
    FaultCollector collector(settings.maxFaults);

    // The text lorvik INPUT OUTPUT would write for this file; none when the
    // check itself failed, as lorvik then writes nothing either.
    std::optional<std::string> protocolText;
    try {
        CDataChecker checker(settings.clock ? *settings.clock : CDataChecker::DefaultClock());
        checker.SetFaultObserver(&collector);
        report.result = Run(checker, path, ui);
        if (report.result == kErrorSuccess) {
            report.values = ValuesOf(checker);
            report.outcome = collector.Count() == 0 ? Outcome::Clean : Outcome::DataErrors;
            if (!settings.protocolDir.empty()) protocolText = checker.GetProtocol();
        } else {
            report.outcome = Outcome::Failed;
            report.failure = checker.ResultMessage();
            if (!settings.protocolDir.empty()) protocolText = UnattendedFailureText(report.result);
        }
    } catch (...) {
        // A failure of the check itself: its number and the text lorvik
        // INPUT OUTPUT would write, never the exception's own.
        report.result = ErrorNumberOfCurrentException();
        report.outcome = Outcome::Failed;
        report.values.reset();
        report.failure = UnattendedFailureText(report.result);
    }

    report.warnings = ui.TakeBoxes();
    // The warning box of a failed input says what the failure text says.
    if (report.outcome == Outcome::Failed && !report.warnings.empty() && report.warnings.back() == report.failure) {
        report.warnings.pop_back();
    }
    report.faultCount = collector.Count();
    report.faults = collector.TakeFaults();

    if (!settings.protocolDir.empty()) {
        ProtocolCopy copy{ProtocolPathFor(settings.protocolDir, path), kErrorProgramFailure};
        if (protocolText) {
            try {
                copy.result = WriteNewFile(copy.path, *protocolText);
            } catch (...) {
                copy.result = ErrorNumberOfCurrentException();
            }
        }
        report.protocol = std::move(copy);
    }
    return report;
}

}  // namespace lorvik::cli
