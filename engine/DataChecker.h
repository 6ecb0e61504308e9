// One check run of a data file: the checker reads the assembled bytes line
// by line, walks the record sequence (header, company name, transaction
// records with their text and symbol lines, trailer), hands every line to the
// rules of its kind and keeps what the run learns. GetProtocol turns that
// into the protocol text.
//
// The input (opening the file, joining its volumes, the check on a second
// thread while they are joined) is the input layer's: its Run
// (input/CheckRun.h) makes a whole check run of a file with a checker and
// hands it its data with AttachSource and SetInput. While a
// check runs on a second thread, that thread owns the whole checker; the
// thread that joins touches none of it until the check's future is ready.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Clock.h"
#include "base/SystemError.h"
#include "engine/DataSource.h"
#include "engine/ErrorEntry.h"
#include "engine/Fault.h"
#include "engine/LineReader.h"
#include "engine/UiServices.h"
#include "rules/LineRules.h"
#include "rules/RuleCode.h"
#include "rules/Totals.h"

namespace lorvik {

// Receives every fault the rules report, also those beyond the protocol's
// limit of seven; the fault's line is the current line at the time of the
// report. The fault is built only for an observer and delivered once, so
// it is the observer's to keep: a file with a fault in every record hands
// over each fault with its explanation without a copy.
class FaultObserver {
public:
    virtual ~FaultObserver() = default;
    virtual void OnFault(Fault&& fault) = 0;
};

// How the check judges the lines. Every path gives the same protocol,
// faults, notices and questions; the plain one is the reference the others
// are held to.
enum class CheckPath {
    RuleByRule,  // every line read plainly and judged by its rules alone
    OnePass,     // a sound record or text or symbol line passed in one test each, any other rule by rule
    Stretches,   // also stretches of whole sound records taken in one step (the default)
};

class CDataChecker : private FaultSink {
public:
    explicit CDataChecker(const Clock& clock = DefaultClock());
    ~CDataChecker() override;
    CDataChecker(const CDataChecker&) = delete;
    CDataChecker& operator=(const CDataChecker&) = delete;

    // The check over bytes already assembled (tests, tools, fuzzing):
    // fileName is the name the protocol shows, checksum the byte sum.
    ErrorNumber RunOnData(std::string bytes, const std::string& fileName, std::uint16_t checksum, UiServices& ui);
    ErrorNumber RunOnSource(std::unique_ptr<DataSource> source, const std::string& fileName, std::uint16_t checksum,
                            UiServices& ui);

    // The steps of a run, for the input layer: a fresh start with the run's
    // services; the data; the name the protocol shows and the byte sum; the
    // record loop over the data; the message of a run that ends without a
    // check; forgetting a check whose data turned out unusable.
    void BeginRun(UiServices& ui);
    void AttachSource(std::unique_ptr<DataSource> source);
    void SetInput(std::string fileName, std::uint16_t checksum);
    ErrorNumber CheckRecords(UiServices& ui);
    void SetResultMessage(std::string messageText) { m_strResult = std::move(messageText); }
    void ForgetCheck();

    // The protocol in Windows-1250 with CR LF line ends.
    std::string GetProtocol() const;

    // Reports a fault of the current line: message (Windows-1250), 0-based
    // column and the number of bytes to mark from it (0: no data excerpt).
    void AddError(Rule rule, std::string_view messageText, int column, int count) override;

    // The data excerpt of the current line with count bytes marked from
    // nColumn on: marker line, text line, rule, high and low hex digits.
    std::string MakeExcerpt(int column, int count) const;

    // Takes the next line, at most limit bytes of it.
    void ReadLine(int limit);

    void SetFaultObserver(FaultObserver* observer) { m_observer = observer; }
    void SetCheckPath(CheckPath path) { m_path = path; }
    // Whether each fault for the observer comes with its explanation (what
    // the rule expects). Off by default: the protocol never needs one.
    void SetExplaining(bool explaining) {
        m_explaining = explaining;
        m_reader.KeepCutLineFacts(explaining);
    }

    const std::vector<ErrorEntry>& Errors() const { return m_errors; }
    const std::string& ResultMessage() const { return m_strResult; }
    const RecapTotals& AllTotals() const { return m_totals.totAll; }
    const FileTotals& AllFileTotals() const { return m_totals; }
    bool TotalsValid() const { return m_totals.valid; }

    // What the run learned of the file, for front ends that report it value
    // by value. A header value the rules did not accept is empty; a turnover
    // code the header did not give is -1.
    const std::string& FileName() const { return m_strFileName; }
    std::uint16_t Checksum() const { return m_wChecksum; }
    const HeaderValues& Header() const { return m_header; }
    const std::string& LastTransactionDate() const { return m_totals.lastTransactionDate; }
    const RecapTotals& Totals(RecapRow row) const { return m_totals.Row(row); }

    static const Clock& DefaultClock();

    // Drains the cancel button and asks, for each press, whether to stop;
    // true when the user said Yes.
    static bool AskCancel(UiServices& ui);

    // The record rules; each judges the current line.
    void CheckHeader();
    void CheckCompanyName();
    void CheckTransaction();
    void CheckTextLine();
    void CheckSymbolLine(const std::string& name, const std::string& tagText);
    void CheckTrailer();

    static constexpr int kMaxErrors = 7;
    static constexpr int kProgressStep = 10000;

private:
    friend class DataCheckerTestAccess;

    void Reset();
    void Notice(std::string_view content) override;
    // A notice or a fault for the observer is delivered at once when the data
    // is whole, and otherwise kept, in its order, until it is: the check
    // never waits for the joining because of one, unless so many are kept
    // that memory would grow with the file.
    struct KeptReport {
        bool isNotice = false;
        std::string notice;
        Fault fault;
    };
    void Deliver(KeptReport report);
    void DeliverKept();
    void DeliverNow(KeptReport& report);
    void NextLine(std::size_t limit);
    // The lines of one transaction record after its record line: the text
    // line and the symbol lines that follow.
    void CheckRecordLines();
    // A sound transaction record reaches the totals in one pass; false for
    // any other, which changes nothing.
    bool TakeSoundTransaction();
    // At a transaction record where a stretch of sound records begins (one the
    // source found, or one judged now): takes at most maxRecords records of
    // it in one step and reads the line after them. False when the record
    // is not sound, or not in the chunk at hand.
    bool TakeSoundStretch(std::int64_t& records, std::uint32_t maxRecords);
    void TakeStretch(const SoundStretch& stretch, std::size_t base, std::int64_t& records);
    SoundRecordContext SoundContext() const;

    // Explaining faults. What the checker knew when the rule reported the
    // fault (only for a checker asked to explain, with an observer), and the
    // kind of each line as the record loop took it, noted only then.
    Explanation Explain(Rule rule, int column, int count);
    void NoteLineKind(LineKind kind);
    void NoteStretchEnd(std::size_t endIndex);
    void AppendRecapitulation(std::string& text) const;

    std::string m_strFileName;
    std::uint16_t m_wChecksum = 0;
    LineReader m_reader;  // the data and the current line

    HeaderValues m_header;              // values of the header record and of the company-name line
    FileTotals m_totals;                // the run's totals, the last transaction date
    SoundRecordContext m_soundContext;  // the header's values for the one-pass judgement

    // The symbol lines' names in the messages and their tags, in their order.
    std::string m_strVkName;
    std::string m_strVkTag;
    std::string m_strVsName;
    std::string m_strVsTag;
    std::string m_strSsName;
    std::string m_strSsTag;

    int m_nMaxErrors = kMaxErrors;
    std::vector<ErrorEntry> m_errors;
    std::string m_strResult;

    const Clock& m_clock;
    UiServices* m_ui = nullptr;  // the services of the run in progress
    FaultObserver* m_observer = nullptr;
    std::vector<KeptReport> m_kept;  // reports waiting for the data to be whole
    std::size_t m_keptBytes = 0;
    CheckPath m_path = CheckPath::Stretches;
    bool m_explaining = false;

    // Kept only while explaining: the header and company-name lines as
    // read, the kinds of the current and the previous line (the current one
    // noted where m_kindOffset says it begins), the symbol line being
    // judged, the lines of transaction records not counted in the totals,
    // and every fault reported so far.
    std::string m_headerLine;
    std::string m_companyLine;
    LineKind m_currentKind = LineKind::None;
    LineKind m_previousKind = LineKind::None;
    std::int64_t m_kindOffset = -1;
    std::string m_symbolName;
    std::string m_symbolTag;
    std::vector<std::int64_t> m_uncountedLines;
    std::vector<EarlierFault> m_earlierFaults;
    // Shown every context an explanation is built from (the tests of the
    // context, through DataCheckerTestAccess).
    std::function<void(const ExplainContext&)> m_contextWatch;
};

}  // namespace lorvik
