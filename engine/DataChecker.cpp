#include "engine/DataChecker.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "base/Cp1250.h"
#include "base/SystemError.h"
#include "engine/LineReaderFast.h"
#include "engine/ProgramTexts.h"
#include "rules/RecordLayout.h"
#include "rules/fast/SoundLines.h"
#include "rules/fast/SoundStretches.h"
#include "rules/fast/SoundTransaction.h"

namespace lorvik {

namespace {

// The most of a chunk judged for one stretch of sound records at a time.
constexpr std::size_t kStretchWindow = 1 << 20;

bool StartsWith(std::string_view line, std::string_view tag) {
    return line.size() >= tag.size() && std::memcmp(line.data(), tag.data(), tag.size()) == 0;
}

// The only line the record loop itself recognises: 64 bytes beginning with
// the transaction tag. Everything else about a line's form is for the rules.
bool IsTransactionLine(std::string_view line) {
    return line.size() == static_cast<std::size_t>(record::kRecordLength) && StartsWith(line, "BZ:");
}

// The symbol of a line by its tag, compared plainly: 0 "VK:", 1 "VS:",
// 2 "SS:", kSymbolCount for any other line.
int PlainSymbolOfTag(std::string_view line) {
    for (int i = 0; i < kSymbolCount; ++i) {
        if (StartsWith(line, kSymbolTags[i])) return i;
    }
    return kSymbolCount;
}

int WholeLine(std::string_view line) { return static_cast<int>(line.size()); }

}  // namespace

const Clock& CDataChecker::DefaultClock() {
    static const SystemClock clock;
    return clock;
}

CDataChecker::CDataChecker(const Clock& clock)
    : m_strVkName(kSymbolNames[0]),
      m_strVkTag(kSymbolTags[0]),
      m_strVsName(kSymbolNames[1]),
      m_strVsTag(kSymbolTags[1]),
      m_strSsName(kSymbolNames[2]),
      m_strSsTag(kSymbolTags[2]),
      m_clock(clock) {}

CDataChecker::~CDataChecker() = default;

void CDataChecker::Reset() {
    m_header = HeaderValues{};
    m_totals = FileTotals{};
    m_strResult.clear();
    m_headerLine.clear();
    m_companyLine.clear();
    m_currentKind = m_previousKind = LineKind::None;
    m_kindOffset = -1;
    m_uncountedLines.clear();
    m_earlierFaults.clear();
}

void CDataChecker::BeginRun(UiServices& ui) {
    m_ui = &ui;
    Reset();
    m_kept.clear();
    m_keptBytes = 0;
    m_errors.clear();
    m_reader.Attach(nullptr);  // what the last run read goes, its temporary file with it
    SetInput({}, 0);
}

void CDataChecker::AttachSource(std::unique_ptr<DataSource> source) { m_reader.Attach(std::move(source)); }

void CDataChecker::SetInput(std::string fileName, std::uint16_t checksum) {
    m_strFileName = std::move(fileName);
    m_wChecksum = checksum;
}

void CDataChecker::ForgetCheck() {
    Reset();
    m_kept.clear();
    m_keptBytes = 0;
    m_errors.clear();
    m_reader.Attach(nullptr);
}

ErrorNumber CDataChecker::RunOnData(std::string bytes, const std::string& fileName, std::uint16_t checksum,
                                    UiServices& ui) {
    return RunOnSource(std::make_unique<MemorySource>(std::move(bytes)), fileName, checksum, ui);
}

ErrorNumber CDataChecker::RunOnSource(std::unique_ptr<DataSource> source, const std::string& fileName,
                                      std::uint16_t checksum, UiServices& ui) {
    BeginRun(ui);
    AttachSource(std::move(source));
    SetInput(fileName, checksum);
    return CheckRecords(ui);
}

void CDataChecker::Notice(std::string_view content) {
    KeptReport report;
    report.isNotice = true;
    report.notice = content;
    Deliver(std::move(report));
}

void CDataChecker::Deliver(KeptReport report) {
    // At most this much is kept: a file with a fault in every record would
    // otherwise be kept whole in memory.
    constexpr std::size_t kMostKeptBytes = 4 << 20;

    DataSource* source = m_reader.Source();
    if (source == nullptr || source->IsWhole()) {
        DeliverKept();
        DeliverNow(report);
        return;
    }
    m_keptBytes += sizeof report + report.notice.size() + report.fault.message.size() + report.fault.lineBytes.size();
    if (report.fault.explanation) m_keptBytes += sizeof(Explanation) + report.fault.explanation->found.bytes.size();
    m_kept.push_back(std::move(report));
    if (m_keptBytes > kMostKeptBytes) {
        source->AwaitWhole();
        DeliverKept();
    }
}

void CDataChecker::DeliverKept() {
    for (KeptReport& report : m_kept) DeliverNow(report);
    m_kept.clear();
    m_keptBytes = 0;
}

// Each report is delivered once: its fault goes to the observer by move.
void CDataChecker::DeliverNow(KeptReport& report) {
    if (report.isNotice) {
        m_ui->MessageBox(MsgKind::Notice, report.notice, MsgIcon::Information);
    } else if (m_observer) {
        m_observer->OnFault(std::move(report.fault));
    }
}

void CDataChecker::ReadLine(int limit) {
    if (limit < 0) throw std::invalid_argument("ReadLine: negative read limit");
    NextLine(static_cast<std::size_t>(limit));
}

// ReadLine for the record loop, with its fixed limits: the usual case inline.
[[gnu::always_inline]] inline void CDataChecker::NextLine(std::size_t limit) {
    if (m_path == CheckPath::RuleByRule) {
        m_reader.ReadLinePlain(limit);
    } else {
        m_reader.ReadLine(limit);
    }
}

bool CDataChecker::AskCancel(UiServices& ui) {
    const int presses = ui.PollCancelPresses();
    for (int i = 0; i < presses; ++i) {
        if (ui.MessageBox(MsgKind::StopCheck, "Opravdu si přejete ukončit zpracování souboru?"_w1250,
                          MsgIcon::Question) == MsgAnswer::Yes) {
            return true;
        }
    }
    return false;
}

// The rules of each line, over the current line. While explaining, each
// notes the kind of its line first, and the header and company-name lines
// are kept for the explanations that name one of their fields.
void CDataChecker::CheckHeader() {
    if (m_explaining) {
        NoteLineKind(LineKind::Header);
        m_headerLine = m_reader.Line();
    }
    rules::CheckHeader(m_reader.Line(), m_clock, m_header, *this);
}
void CDataChecker::CheckCompanyName() {
    if (m_explaining) {
        NoteLineKind(LineKind::CompanyName);
        m_companyLine = m_reader.Line();
    }
    rules::CheckCompanyName(m_reader.Line(), m_header, *this);
}
// Off the plain path, a sound text or symbol line is passed in one test.
void CDataChecker::CheckTextLine() {
    if (m_explaining) NoteLineKind(LineKind::Text);
    if (m_path != CheckPath::RuleByRule && IsSoundTextLine(m_reader.Line().Padded())) return;
    rules::CheckTextLine(m_reader.Line(), *this);
}
void CDataChecker::CheckSymbolLine(const std::string& name, const std::string& tagText) {
    if (m_explaining) {
        NoteLineKind(LineKind::Symbol);
        m_symbolName = name;
        m_symbolTag = tagText;
    }
    // The one test knows nothing of the tag: the line's must be this one.
    const PaddedLine& line = m_reader.Line();
    if (m_path != CheckPath::RuleByRule && tagText.size() == 3 && StartsWith(line, tagText) &&
        IsSoundSymbolLine(line.Padded())) {
        return;
    }
    rules::CheckSymbolLine(line, name, tagText, *this);
}
void CDataChecker::CheckTrailer() {
    if (m_explaining) NoteLineKind(LineKind::Trailer);
    rules::CheckTrailer(m_reader.Line(), m_totals, *this);
}

void CDataChecker::CheckTransaction() {
    if (m_explaining) NoteLineKind(LineKind::Transaction);
    // Nearly every record is sound: off the plain path it is judged in one
    // pass, and only a record with something to report goes through the
    // rules one by one.
    if (m_path != CheckPath::RuleByRule && TakeSoundTransaction()) return;
    rules::CheckTransaction(m_reader.Line(), m_header, m_totals, *this);
}

// The header's values for the one-pass judgement, as they stand.
SoundRecordContext CDataChecker::SoundContext() const {
    return SoundRecordContext::Of(m_header.paymentTurnoverCode, m_header.collectionTurnoverCode, m_header.period,
                                  m_header.symbolExemption);
}

bool CDataChecker::TakeSoundTransaction() {
    const PaddedLine& line = m_reader.Line();
    const char* p = line.data();
    SoundRecord sound;
    // The header's values as they stand: a rule may be called alone.
    if (!HasUsualTransactionForm(p, line.size()) || !JudgeSoundTransaction(p, SoundContext(), sound)) return false;
    m_totals.totAll.Add(sound.type, sound.amount);
    m_totals.Row(sound.row).Add(sound.type, sound.amount);
    m_totals.SetLastTransactionDate(std::string_view(p + record::kDate, 6));
    return true;
}

bool CDataChecker::TakeSoundStretch(std::int64_t& records, std::uint32_t maxRecords) {
    // A line copied from two chunks is not where any stretch of this chunk begins.
    const std::size_t lineAt = m_reader.LineAt();
    if (lineAt == LineReader::kNotInChunk) return false;
    if (const SoundStretch* stretchPtr = m_reader.SourceStretchAtLine();
        stretchPtr != nullptr && stretchPtr->records <= maxRecords) {
        m_reader.PassSourceStretch();
        TakeStretch(*stretchPtr, 0, records);
        return true;
    }
    // None was found ahead: the stretch from here is judged now, over a window
    // of the chunk.
    const std::string_view chunk = m_reader.Chunk();
    SoundStretch stretch;
    const std::size_t stretchNumber = std::min(chunk.size() - lineAt, kStretchWindow);
    JudgeSoundStretchAt(chunk.data() + lineAt, stretchNumber, 0, m_soundContext, maxRecords, stretch);
    if (stretch.records == 0) return false;
    TakeStretch(stretch, lineAt, records);
    return true;
}

// The places of a stretch are counted from base in the chunk.
void CDataChecker::TakeStretch(const SoundStretch& stretch, std::size_t base, std::int64_t& records) {
    records += stretch.records;
    m_totals.totAll += stretch.all;
    for (std::size_t i = 0; i < kRecapRowCount; ++i) m_totals.rows[i] += stretch.rows[i];
    m_totals.SetLastTransactionDate(m_reader.Chunk().substr(base + stretch.lastAt + record::kDate, 6));
    if (m_explaining) NoteStretchEnd(base + stretch.endIndex);
    // The stretch's first line is the current one, taken already.
    m_reader.SkipTo(base + stretch.endIndex, stretch.lines - 1);
    NextLine(record::kRecordLength);
}

void CDataChecker::CheckRecordLines() {
    // The line after a transaction record is its text line, whatever it
    // holds; then the optional symbol lines in their fixed order.
    NextLine(kTextLineLimit);
    CheckTextLine();

    // Any of the three may be missing, so which comes next is not guessed:
    // the line's tag picks the symbol, and one test decides whether it is a
    // symbol line that may still come.
    const std::string* const symbolNames[kSymbolCount] = {&m_strVkName, &m_strVsName, &m_strSsName};
    const std::string* const symbolTags[kSymbolCount] = {&m_strVkTag, &m_strVsTag, &m_strSsTag};
    NextLine(record::kRecordLength);
    for (int next = 0;;) {
        const PaddedLine& line = m_reader.Line();
        const int symbol = m_path == CheckPath::RuleByRule ? PlainSymbolOfTag(line) : SymbolOfTag(line.Padded());
        if (symbol < next || symbol >= kSymbolCount) break;
        CheckSymbolLine(*symbolNames[symbol], *symbolTags[symbol]);
        next = symbol + 1;
        NextLine(record::kRecordLength);
    }
}

ErrorNumber CDataChecker::CheckRecords(UiServices& ui) {
    // The first two lines are judged as header and company name whatever
    // they hold.
    NextLine(header::kLength);
    CheckHeader();
    // A source that judges records ahead may do so from now on, by the
    // header's values.
    m_soundContext = SoundContext();
    if (m_path == CheckPath::Stretches && m_reader.Source()) m_reader.Source()->PublishHeader(m_soundContext);
    NextLine(companyName::kReadLimit);
    CheckCompanyName();
    NextLine(record::kRecordLength);

    const bool dialog = ui.HasDialog();
    std::int64_t records = 0;
    for (;;) {
        if (IsTransactionLine(m_reader.Line())) {
            if (dialog && records % kProgressStep == 0) {
                if (AskCancel(ui)) {
                    m_strResult = kCancelledText;
                    return kErrorCancelled;
                }
                ui.SetResultText(std::string("Zkontrolováno "_w1250) + std::to_string(records) +
                                 std::string(" vět."_w1250));
                ui.Repaint();
                ui.RenewWaitCursor();
            }
            // Sound records are taken a stretch at a time; a stretch shown with a
            // dialog ends where the progress is shown next.
            const auto maxRecords = dialog ? static_cast<std::uint32_t>(kProgressStep - records % kProgressStep)
                                           : std::numeric_limits<std::uint32_t>::max();
            if (m_path == CheckPath::Stretches && TakeSoundStretch(records, maxRecords)) continue;
            ++records;
            CheckTransaction();
            CheckRecordLines();
            continue;
        }
        const PaddedLine& line = m_reader.Line();
        if (line.empty() || StartsWith(line, "KZ:")) break;

        // A line out of place: report it, then skip to the next transaction
        // record or the trailer. The skipped lines are not judged, and the
        // totals can no longer be compared with the trailer.
        if (m_explaining) NoteLineKind(LineKind::Other);
        AddError(Rule::R1,
                 "Chyba v datech. V řádku má být běžný záznam. Aplikace zkusí\r\n"
                 "najít další běžný záznam a pokračovat v kontrolách."_w1250,
                 0, WholeLine(line));
        do {
            NextLine(record::kRecordLength);
            if (m_explaining) NoteLineKind(LineKind::Other);
        } while (!m_reader.Line().empty() && !StartsWith(m_reader.Line(), "KZ:") &&
                 !IsTransactionLine(m_reader.Line()));
        m_totals.valid = false;
        if (!IsTransactionLine(m_reader.Line())) break;
    }

    if (records == 0) {
        AddError(Rule::R2, "V souboru musí být alespoň jedna běžná věta!"_w1250, 0, WholeLine(m_reader.Line()));
    }
    CheckTrailer();

    NextLine(record::kRecordLength);
    if (!m_reader.Line().empty()) {
        if (m_explaining) NoteLineKind(LineKind::Other);
        AddError(Rule::R3, "V souboru byla nalezena koncová věta a za koncovou větou jsou nadbytečné znaky!"_w1250, 0,
                 WholeLine(m_reader.Line()));
    }
    // What was kept counts once the joining is done; a failed joining
    // throws here, and nothing kept is delivered.
    if (!m_kept.empty()) {
        m_reader.Source()->AwaitWhole();
        DeliverKept();
    }
    ui.EndWaitCursor();
    return kErrorSuccess;
}

}  // namespace lorvik
