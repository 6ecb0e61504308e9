#include "engine/DataChecker.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/Cp1250.h"
#include "input/JoinedStream.h"
#include "rules/SoundLines.h"
#include "rules/SoundTransaction.h"

namespace lorvik {

namespace {

constexpr int kHeaderLimit = 44;       // 43 characters and CR
constexpr int kCompanyNameLimit = 24;  // 23 characters and CR
constexpr int kRecordLimit = record::kRecordLength;  // a transaction record: 63 characters and CR
constexpr std::size_t kLineRoom = 150;
// The most of a chunk judged for one run of sound records at a time.
constexpr std::size_t kRunStretch = 1 << 20;

// The tags of the symbol lines, in their fixed order after the text line.
constexpr std::string_view kVkTag = "VK:";
constexpr std::string_view kVsTag = "VS:";
constexpr std::string_view kSsTag = "SS:";
constexpr int kCancelled = 1223;

bool StartsWith(std::string_view line, std::string_view tag) {
    return line.size() >= tag.size() && std::memcmp(line.data(), tag.data(), tag.size()) == 0;
}

// The only line the record loop itself recognises: 64 bytes beginning with
// the transaction tag. Everything else about a line's form is for the rules.
bool IsTransactionLine(std::string_view line) {
    return line.size() == static_cast<std::size_t>(kRecordLimit) && StartsWith(line, "BZ:");
}

int WholeLine(std::string_view line) { return static_cast<int>(line.size()); }

}  // namespace

const CClock& CDataChecker::DefaultClock() {
    static const CSystemClock clock;
    return clock;
}

CDataChecker::CDataChecker(const CClock& clock)
    : m_strVkName("Variabilní symbol 1"_w1250),
      m_strVkTag(kVkTag),
      m_strVsName("Variabilní symbol 2"_w1250),
      m_strVsTag(kVsTag),
      m_strSsName("Specifický symbol"_w1250),
      m_strSsTag(kSsTag),
      m_clock(clock) {
    m_strLine.reserve(kLineRoom);
    CloseInput();
    Reset();
    m_nMaxErrors = kMaxErrors;
}

CDataChecker::~CDataChecker() { CloseInput(); }

void CDataChecker::Reset() {
    for (RecapTotals* totals : {&m_totOtherBanks, &m_totUndetermined, &m_totDeposits, &m_totLemvo,
                                &m_totCurrentAccounts, &m_totLoans, &m_totSymbols,
                                &m_totCardAccounts, &m_totAll}) {
        *totals = RecapTotals{};
    }
    m_strPoolingAccount.clear();
    m_strFileSeqNo.clear();
    m_strPeriod.clear();
    m_strCompanyName.clear();
    m_strCreationDate.clear();
    m_strLastTransactionDate.clear();
    m_nPaymentTurnoverCode = -1;
    m_nCollectionTurnoverCode = -1;
    m_bTotalsValid = true;
    m_bSymbolExemption = false;
    m_strResult.clear();
}

void CDataChecker::AttachSource(std::unique_ptr<CDataSource> pSource, std::int64_t nSize) {
    m_pSource = std::move(pSource);
    m_chunk = {};
    m_nChunkPos = 0;
    m_bSourceEnded = (m_pSource == nullptr);
    m_nDataSize = nSize;
    m_nReadPos = 0;
    m_nLine = 0;
    m_pRun = m_pRunEnd = nullptr;
    m_nLineAt = kNoLineAt;
}

bool CDataChecker::EnsureData() {
    while (m_nChunkPos == m_chunk.size()) {
        if (m_bSourceEnded) return false;
        m_chunk = m_pSource->NextChunk();
        m_nChunkPos = 0;
        const std::span<const SoundRun> runs = m_pSource->SoundRuns();
        m_pRun = runs.data();
        m_pRunEnd = runs.data() + runs.size();
        if (m_chunk.empty()) {
            m_bSourceEnded = true;
            return false;
        }
    }
    return true;
}

// The usual case: a limit of at most 64 bytes, the CR within it, and the
// line with the byte after it in the chunk at hand. False when the line is
// another case, for ReadLongLine. The line buffer's room holds 64 bytes
// from the checker's construction on.
[[gnu::always_inline]] inline bool CDataChecker::TakeShortLine(std::size_t limit) {
    const std::size_t nAvail = m_chunk.size() - m_nChunkPos;
    if (limit - 1 >= CLineBuffer::kBlock || nAvail <= CLineBuffer::kBlock) return false;
    const char* pStart = m_chunk.data() + m_nChunkPos;
    const int nVectors = static_cast<int>((limit + 15) / 16);
    const std::uint64_t mask = block::CrBits(pStart, nVectors) & (~0ull >> (CLineBuffer::kBlock - limit));
    if (mask == 0) return false;
    std::size_t nTaken = static_cast<std::size_t>(__builtin_ctzll(mask)) + 1;
    m_strLine.View(pStart, nTaken);  // a block of the chunk follows it
    m_nLineAt = m_nChunkPos;
    ++m_nLine;
    if (pStart[nTaken] == '\n') ++nTaken;  // an LF right after the CR ends the line too
    m_nChunkPos += nTaken;
    m_nReadPos += static_cast<std::int64_t>(nTaken);
    return true;
}

void CDataChecker::ReadLine(int nLimit) {
    if (nLimit < 0) throw std::invalid_argument("ReadLine: negative read limit");
    const auto limit = static_cast<std::size_t>(nLimit);
    if (!TakeShortLine(limit)) ReadLongLine(limit);
}

// ReadLine for the run loop, with its fixed limits: the usual case inline.
[[gnu::always_inline]] inline void CDataChecker::NextLine(std::size_t limit) {
    if (!TakeShortLine(limit)) ReadLongLine(limit);
}

// Every other line: one cut by the limit, one near the end of the chunk or
// running on into the next, the last line of the data without a CR, and
// lines read with a limit above 64.
[[gnu::noinline]] void CDataChecker::ReadLongLine(std::size_t limit) {
    m_strLine.clear();
    m_nLineAt = kNoLineAt;
    if (limit == 0 || !EnsureData()) return;

    ++m_nLine;
    bool bCrFound = false;
    do {
        const char* pStart = m_chunk.data() + m_nChunkPos;
        const std::size_t nAvail = m_chunk.size() - m_nChunkPos;
        const void* pCr = std::memchr(pStart, '\r', nAvail);
        const std::size_t nTaken =
            pCr ? static_cast<std::size_t>(static_cast<const char*>(pCr) - pStart) + 1 : nAvail;
        if (m_strLine.size() < limit) {
            m_strLine.append(pStart, std::min(nTaken, limit - m_strLine.size()));
        }
        m_nChunkPos += nTaken;
        m_nReadPos += static_cast<std::int64_t>(nTaken);
        bCrFound = pCr != nullptr;
    } while (!bCrFound && EnsureData());

    if (bCrFound) SkipLineFeed();
}

// One LF directly after the CR belongs to the line end.
void CDataChecker::SkipLineFeed() {
    if ((m_nChunkPos < m_chunk.size() || EnsureData()) && m_chunk[m_nChunkPos] == '\n') {
        ++m_nChunkPos;
        ++m_nReadPos;
    }
}

int CDataChecker::Run(const std::string& strPath, CUiServices& ui) {
    m_pUi = &ui;
    Reset();
    if (ui.HasDialog()) {
        ui.SetResultText("Sestavuji datový soubor. Čekejte prosím ..."_w1250);
        ui.Repaint();
    }
    // Without a dialog nothing is shown while the data is joined, so the
    // check can go along with the joining.
    m_bCheckWhileJoining = !ui.HasDialog();
    int nResult = 0;
    try {
        nResult = OpenInput(strPath, ui);
    } catch (...) {
        m_bCheckWhileJoining = false;
        AbandonCheckWhileJoining();
        throw;
    }
    m_bCheckWhileJoining = false;
    if (nResult != 0) {
        m_strResult = m_strInputError;
        return nResult;
    }
    if (m_checkThread.joinable()) return EndCheckWhileJoining(ui);
    return CheckRecords(ui);
}

int CDataChecker::RunOnData(std::string bytes, const std::string& strFileName,
                            std::uint16_t wChecksum, CUiServices& ui) {
    const auto nSize = static_cast<std::int64_t>(bytes.size());
    return RunOnSource(std::make_unique<CMemorySource>(std::move(bytes)), nSize, strFileName, wChecksum, ui);
}

int CDataChecker::RunOnSource(std::unique_ptr<CDataSource> pSource, std::int64_t nSize,
                              const std::string& strFileName, std::uint16_t wChecksum, CUiServices& ui) {
    m_pUi = &ui;
    Reset();
    CloseInput();
    AttachSource(std::move(pSource), nSize);
    m_strFileName = strFileName;
    m_wChecksum = wChecksum;
    return CheckRecords(ui);
}

bool CDataChecker::AskCancel(CUiServices& ui) {
    const int nPresses = ui.PollCancelPresses();
    for (int i = 0; i < nPresses; ++i) {
        if (ui.MessageBox("Opravdu si přejete ukončit zpracování souboru?"_w1250, MsgButtons::YesNo,
                          MsgIcon::Question) == MsgAnswer::Yes) {
            return true;
        }
    }
    return false;
}

bool CDataChecker::TakeSoundRun(std::int64_t& nRecords, std::uint32_t nMaxRecords) {
    // A line copied from two chunks is not where any run of this chunk begins.
    if (m_nLineAt == kNoLineAt) return false;
    while (m_pRun != m_pRunEnd && m_pRun->nAt < m_nLineAt) ++m_pRun;
    if (m_pRun != m_pRunEnd && m_pRun->nAt == m_nLineAt && m_pRun->nRecords <= nMaxRecords) {
        TakeRun(*m_pRun++, 0, nRecords);
        return true;
    }
    // None was found ahead: the run from here is judged now, over a stretch
    // of the chunk.
    SoundRun run;
    const std::size_t nStretch = std::min(m_chunk.size() - m_nLineAt, kRunStretch);
    JudgeSoundRunAt(m_chunk.data() + m_nLineAt, nStretch, 0, m_soundContext, nMaxRecords, run);
    if (run.nRecords == 0) return false;
    TakeRun(run, m_nLineAt, nRecords);
    return true;
}

void CDataChecker::TakeRun(const SoundRun& run, std::size_t nBase, std::int64_t& nRecords) {
    nRecords += run.nRecords;
    m_totAll += run.all;
    for (std::size_t i = 0; i < kRecapRowCount; ++i) RowTotals(static_cast<RecapRow>(i)) += run.rows[i];
    m_strLastTransactionDate.assign(m_chunk.data() + nBase + run.nLastAt + record::kDate, 6);
    // The run's first line is the current one, taken already.
    m_nLine += run.nLines - 1;
    const std::size_t nEnd = nBase + run.nEnd;
    m_nReadPos += static_cast<std::int64_t>(nEnd - m_nChunkPos);
    m_nChunkPos = nEnd;
    NextLine(kRecordLimit);
}

int CDataChecker::CheckRecords(CUiServices& ui) {
    m_strLine.reserve(kLineRoom);

    // The first two lines are judged as header and company name whatever
    // they hold.
    ReadLine(kHeaderLimit);
    CheckHeader();
    // A source that judges records ahead may do so from now on, by the
    // header's values.
    m_soundContext = SoundContext();
    if (m_pSource) m_pSource->PublishHeader(m_soundContext);
    ReadLine(kCompanyNameLimit);
    CheckCompanyName();
    NextLine(kRecordLimit);

    const bool bDialog = ui.HasDialog();
    const std::string* const symbolNames[kSymbolCount] = {&m_strVkName, &m_strVsName, &m_strSsName};
    const std::string* const symbolTags[kSymbolCount] = {&m_strVkTag, &m_strVsTag, &m_strSsTag};
    std::int64_t nRecords = 0;
    for (;;) {
        if (IsTransactionLine(m_strLine)) {
            if (bDialog && nRecords % kProgressStep == 0) {
                if (AskCancel(ui)) {
                    m_strResult = "Kontrola byla přerušena uživatelem."_w1250;
                    return kCancelled;
                }
                ui.SetResultText(std::string("Zkontrolováno "_w1250) + std::to_string(nRecords) +
                                 std::string(" vět."_w1250));
                ui.Repaint();
                ui.RenewWaitCursor();
            }
            // Sound records are taken a run at a time; a run shown with a
            // dialog ends where the progress is shown next.
            const auto nMaxRecords = bDialog ? static_cast<std::uint32_t>(kProgressStep - nRecords % kProgressStep)
                                             : std::numeric_limits<std::uint32_t>::max();
            if (m_bTakeRuns && TakeSoundRun(nRecords, nMaxRecords)) continue;
            ++nRecords;
            CheckTransaction();

            // The line after a transaction record is its text line, whatever
            // it holds; then the optional symbol lines in their fixed order.
            NextLine(kTextLineLimit);
            CheckTextLine();
            // Any of the three may be missing, so which comes next is not
            // guessed: the line's tag picks the symbol, and one test decides
            // whether it is a symbol line that may still come.
            NextLine(kRecordLimit);
            for (int nNext = 0;;) {
                const int nSymbol = SymbolOfTag(m_strLine);
                if (nSymbol < nNext || nSymbol >= kSymbolCount) break;
                if (!IsSoundSymbolLine(m_strLine)) CheckSymbolLine(*symbolNames[nSymbol], *symbolTags[nSymbol]);
                nNext = nSymbol + 1;
                NextLine(kRecordLimit);
            }
            continue;
        }
        if (m_strLine.empty() || StartsWith(m_strLine, "KZ:")) break;

        // A line out of place: report it, then skip to the next transaction
        // record or the trailer. The skipped lines are not judged, and the
        // totals can no longer be compared with the trailer.
        AddError(Rule::R1,
                 "Chyba v datech. V řádku má být běžný záznam. Aplikace zkusí\r\n"
                 "najít další běžný záznam a pokračovat v kontrolách."_w1250,
                 0, WholeLine(m_strLine));
        do {
            NextLine(kRecordLimit);
        } while (!m_strLine.empty() && !StartsWith(m_strLine, "KZ:") && !IsTransactionLine(m_strLine));
        m_bTotalsValid = false;
        if (!IsTransactionLine(m_strLine)) break;
    }

    if (nRecords == 0) {
        AddError(Rule::R2, "V souboru musí být alespoň jedna běžná věta!"_w1250, 0, WholeLine(m_strLine));
    }
    CheckTrailer();

    NextLine(kRecordLimit);
    if (!m_strLine.empty()) {
        AddError(Rule::R3,
                 "V souboru byla nalezena koncová věta a za koncovou větou jsou nadbytečné znaky!"_w1250,
                 0, WholeLine(m_strLine));
    }
    ui.EndWaitCursor();
    return 0;
}

}  // namespace lorvik
