// One check run of a data file: the checker reads the assembled bytes line
// by line, walks the record sequence (header, company name, transaction
// records with their text and symbol lines, trailer), hands every line to the
// rules of its kind and keeps what the run learns. GetProtocol turns that
// into the protocol text.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Clock.h"
#include "engine/DataSource.h"
#include "engine/ErrorEntry.h"
#include "engine/LineBuffer.h"
#include "engine/Recap.h"
#include "engine/RuleCode.h"
#include "engine/UiServices.h"

namespace lorvik {

// Receives every fault the rules report, also those beyond the protocol's
// limit of seven; the line is the current line at the time of the report.
class CFaultObserver {
public:
    virtual ~CFaultObserver() = default;
    virtual void OnFault(Rule rule, std::string_view message, std::int64_t line, int column,
                         int count, std::string_view lineBytes) = 0;
};

class CJoinedStream;
class CJoiningServices;
struct SoundRecord;
struct SoundRecordContext;
struct SoundRun;

class CDataChecker {
public:
    explicit CDataChecker(const CClock& clock = DefaultClock());
    ~CDataChecker();
    CDataChecker(const CDataChecker&) = delete;
    CDataChecker& operator=(const CDataChecker&) = delete;

    // The whole check of the data file at strPath: assemble the input, then
    // judge it. Returns 0 when the run reached its end (whatever the data
    // holds), 1223 when the user cancelled, or the error number of a failed
    // input.
    int Run(const std::string& strPath, CUiServices& ui);

    // The same check over bytes already assembled (tests, tools, fuzzing):
    // strFileName is the name the protocol shows, wChecksum the byte sum.
    int RunOnData(std::string bytes, const std::string& strFileName, std::uint16_t wChecksum,
                  CUiServices& ui);

    // The protocol in Windows-1250 with CR LF line ends.
    std::string GetProtocol() const;

    // Reports a fault of the current line: message (Windows-1250), 0-based
    // column and the number of bytes to mark from it (0: no data excerpt).
    void AddError(Rule rule, std::string_view strMessage, int nColumn, int nCount);

    // The data excerpt of the current line with nCount bytes marked from
    // nColumn on: marker line, text line, rule, high and low hex digits.
    std::string MakeExcerpt(int nColumn, int nCount) const;

    // Takes the next line into m_strLine, at most nLimit bytes of it.
    void ReadLine(int nLimit);

    void SetFaultObserver(CFaultObserver* pObserver) { m_pObserver = pObserver; }

    const std::vector<ErrorEntry>& Errors() const { return m_errors; }
    const std::string& ResultMessage() const { return m_strResult; }
    const RecapTotals& AllTotals() const { return m_totAll; }
    bool TotalsValid() const { return m_bTotalsValid; }

    // What the run learned of the file, for front ends that report it value
    // by value. A header value the rules did not accept is empty; a turnover
    // code the header did not give is -1.
    const std::string& FileName() const { return m_strFileName; }
    std::uint16_t Checksum() const { return m_wChecksum; }
    const std::string& PoolingAccount() const { return m_strPoolingAccount; }
    const std::string& FileSeqNo() const { return m_strFileSeqNo; }
    const std::string& Period() const { return m_strPeriod; }
    const std::string& CompanyName() const { return m_strCompanyName; }  // Windows-1250
    const std::string& CreationDate() const { return m_strCreationDate; }
    const std::string& LastTransactionDate() const { return m_strLastTransactionDate; }
    int PaymentTurnoverCode() const { return m_nPaymentTurnoverCode; }
    int CollectionTurnoverCode() const { return m_nCollectionTurnoverCode; }
    const RecapTotals& Totals(RecapRow row) const { return const_cast<CDataChecker*>(this)->RowTotals(row); }

    static const CClock& DefaultClock();

    // Drains the cancel button and asks, for each press, whether to stop;
    // true when the user said Yes.
    static bool AskCancel(CUiServices& ui);

    // The record rules; each judges m_strLine.
    void CheckHeader();
    void CheckCompanyName();
    void CheckTransaction();
    void CheckTextLine();
    void CheckSymbolLine(const std::string& strName, const std::string& strTag);
    void CheckTrailer();

    // Windows-1250 texts of the run loop.
    static constexpr int kMaxErrors = 7;
    static constexpr int kProgressStep = 10000;

private:
    friend class CDataCheckerTestAccess;

    void Reset();
    int CheckRecords(CUiServices& ui);
    // A transaction record: a sound one in one pass, any other rule by rule.
    bool TakeSoundTransaction(const char* p);
    // At a transaction record where a run of sound records begins (one the
    // source found, or one judged now): takes at most nMaxRecords records of
    // it in one step and reads the line after them. False when the record
    // is not sound, or not in the chunk at hand.
    bool TakeSoundRun(std::int64_t& nRecords, std::uint32_t nMaxRecords);
    // The lines of a run at nBase in the chunk, with what its records add.
    void TakeRun(const SoundRun& run, std::size_t nBase, std::int64_t& nRecords);
    void TakeSoundRecord(const char* p, const SoundRecord& sound);
    SoundRecordContext SoundContext() const;
    void CheckTransactionRuleByRule();
    // The fields of a transaction record of the right length; kAllDigits
    // when the record holds nothing but digits after its tag.
    template <bool kAllDigits>
    void CheckTransactionFields(const char* p, std::uint64_t nonDigits);
    void AppendRecapitulation(std::string& text) const;
    RecapTotals& RowTotals(RecapRow row);

    // The input part: the assembled data and the reading position in it.
    int OpenInput(const std::string& strPath, CUiServices& ui);
    void CloseInput();
    void MapInput(CUiServices& ui);
    void ShowInputError(std::string_view strMessage, std::uint32_t nError, CUiServices& ui);
    void AssembleVolumes(const std::string& strPath, CUiServices& ui);
    std::string MakeTempFile();
    bool WaitForMedium(const std::string& strPath, CUiServices& ui);
    MsgAnswer AskUser(std::string_view strText, MsgButtons buttons, MsgIcon icon, CUiServices& ui);
    bool AppendVolume(const std::string& strPath, CUiServices& ui);
    // Without a dialog, the check runs on a thread of its own while the
    // volumes are joined; whatever it shows or reports waits for the end of
    // the joining, and a failed joining throws its work away.
    void StartCheckWhileJoining(CUiServices& ui);
    int EndCheckWhileJoining(CUiServices& ui);
    void AbandonCheckWhileJoining();
    void AttachSource(std::unique_ptr<CDataSource> pSource, std::int64_t nSize);
    int RunOnSource(std::unique_ptr<CDataSource> pSource, std::int64_t nSize, const std::string& strFileName,
                    std::uint16_t wChecksum, CUiServices& ui);
    bool EnsureData();
    bool TakeShortLine(std::size_t limit);
    void NextLine(std::size_t limit);
    void ReadLongLine(std::size_t limit);
    void SkipLineFeed();

    std::string m_strTempPath;
    std::string m_strFileName;
    std::string m_strInputError;
    std::unique_ptr<CDataSource> m_pSource;
    std::string_view m_chunk;         // bytes of the source not yet fully taken
    std::size_t m_nChunkPos = 0;      // first byte of m_chunk not yet taken
    bool m_bSourceEnded = true;
    std::int64_t m_nDataSize = 0;
    std::int64_t m_nReadPos = 0;
    std::int64_t m_nLine = 0;
    std::uint16_t m_wChecksum = 0;
    int m_nTempSlot = -1;  // the temporary file's registration for removal on a signal

    // The run's totals; the rows of the recapitulation and the whole file.
    RecapTotals m_totOtherBanks;
    RecapTotals m_totUndetermined;
    RecapTotals m_totDeposits;
    RecapTotals m_totLemvo;
    RecapTotals m_totCurrentAccounts;
    RecapTotals m_totLoans;
    RecapTotals m_totSymbols;
    RecapTotals m_totCardAccounts;
    RecapTotals m_totAll;

    // Values of the header record and of the company-name line.
    std::string m_strPoolingAccount;
    std::string m_strFileSeqNo;
    std::string m_strPeriod;
    std::string m_strCompanyName;
    std::string m_strCreationDate;
    std::string m_strLastTransactionDate;

    CLineBuffer m_strLine;  // the current line; room for its bytes is kept for the run

    std::string m_strVkName;
    std::string m_strVkTag;
    std::string m_strVsName;
    std::string m_strVsTag;
    std::string m_strSsName;
    std::string m_strSsTag;

    int m_nPaymentTurnoverCode = -1;
    int m_nCollectionTurnoverCode = -1;
    bool m_bTotalsValid = true;
    bool m_bSymbolExemption = false;
    int m_nMaxErrors = kMaxErrors;
    std::vector<ErrorEntry> m_errors;
    std::string m_strResult;

    const CClock& m_clock;
    CUiServices* m_pUi = nullptr;  // the services of the run in progress
    CFaultObserver* m_pObserver = nullptr;

    // The check that runs while the volumes are joined.
    bool m_bCheckWhileJoining = false;  // asked for by the run in progress
    std::thread m_checkThread;
    CJoinedStream* m_pJoining = nullptr;  // the source of that check, owned by m_pSource
    std::unique_ptr<CJoiningServices> m_pJoiningUi;
    // Runs of sound records the source found in the current chunk, in
    // order, and where in the chunk the current line began (kNoLineAt: it
    // began in another chunk).
    static constexpr std::size_t kNoLineAt = static_cast<std::size_t>(-1);
    const SoundRun* m_pRun = nullptr;
    const SoundRun* m_pRunEnd = nullptr;
    std::size_t m_nLineAt = kNoLineAt;
    SoundRecordContext m_soundContext;  // the header's values for the runs
    bool m_bTakeRuns = true;  // off: every line is read and judged alone (a reference for tests)
    int m_nJoinedCheckResult = 0;
    std::exception_ptr m_joinedCheckFailure;
};

}  // namespace lorvik
