// Whole-file diagnoses: one pass over the joined data, a few counters a
// byte; the verdicts are drawn from them at the end.
#include "engine/Diagnoses.h"

#include "base/CharTables.h"
#include "engine/CodePages.h"

namespace lorvik {

namespace {

bool IsForeignByte(std::uint8_t b) { return b >= 0x80 && kCharClass[b] == kClassNotAllowed; }

bool IsLetter(std::uint8_t b) { return b >= 0x80 && kCharClass[b] == kClassAllowed; }

Diagnosis Evidence(DiagnosisKind kind, std::int64_t count, std::int64_t line, std::int64_t offset) {
    Diagnosis diagnosis;
    diagnosis.kind = kind;
    diagnosis.count = count;
    diagnosis.firstLine = line;
    diagnosis.firstOffset = offset;
    return diagnosis;
}

// The whole data converted; the person confirms it, as the bytes change
// everywhere.
Fix Conversion(FixReason reason, DataConversion conversion) {
    Fix fix;
    fix.tier = FixTier::Confirm;
    fix.reason = reason;
    fix.conversion = conversion;
    return fix;
}

}  // namespace

void DataDiagnoser::Feed(std::string_view bytes) {
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        // The first three bytes wait: a byte-order mark is no letter.
        if (m_firstCount < 3) {
            m_firstLines[m_firstCount] = m_line;
            m_first[m_firstCount++] = b;
            if (m_firstCount == 3) TakeFirstBytes();
        } else {
            TakeLetter(b, m_line, m_offset);
        }

        if (b == '\n') {
            if (m_afterCr) {
                ++m_crLineFeeds;
            } else {
                m_loneLineFeeds.See(m_line, m_offset);
                EndLine();
            }
        } else if (b == '\r') {
            m_crs.See(m_line, m_offset);
        } else if (b == '\t') {
            m_tabs.See(m_line, m_offset);
        }

        if (b != '\r' && b != '\n') {
            if (m_tag.size() < 3) m_tag += static_cast<char>(b);
            if (b != ' ' && b != 0x1A) m_lineHasContent = true;
        }
        if (b == '\r') {
            ++m_line;
            EndLine();
        } else if (b == '\n' && m_afterCr) {
            m_lineOffset = m_offset + 1;  // the LF belongs to the line end before it
        }
        m_afterCr = b == '\r';
        ++m_offset;
    }
}

bool DataDiagnoser::StartsWithUtf8Mark() const {
    return m_firstCount == 3 && m_first[0] == 0xEF && m_first[1] == 0xBB && m_first[2] == 0xBF;
}

void DataDiagnoser::TakeFirstBytes() {
    if (StartsWithUtf8Mark()) return;
    for (int i = 0; i < m_firstCount; ++i) TakeLetter(m_first[i], m_firstLines[i], i);
}

// A byte as a letter of each code page.
void DataDiagnoser::TakeLetter(std::uint8_t b, std::int64_t line, std::int64_t offset) {
    if (IsForeignByte(b)) {
        m_foreign.See(line, offset);
        if (IsLetter(codepage::kWindows1250ToCp852[b])) ++m_validAsWindows1250;
        if (IsLetter(codepage::kIso88592ToCp852[b])) ++m_validAsIso88592;
    }
    TakeUtf8(b, line, offset);
}

// A line ends (at CR, or at LF alone): the next begins after this byte.
void DataDiagnoser::EndLine() {
    if (m_lineHasContent) {
        m_lastTag = m_tag;
        m_lastLine = m_lineLine;
        m_lastOffset = m_lineOffset;
        m_anyContent = true;
    }
    m_tag.clear();
    m_lineHasContent = false;
    m_lineLine = m_line;
    m_lineOffset = m_offset + 1;
}

void DataDiagnoser::TakeUtf8(std::uint8_t b, std::int64_t line, std::int64_t offset) {
    if (m_codeMissing > 0) {
        if (codepage::IsUtf8Continuation(b)) {
            m_code = (m_code << 6) | (b & 0x3F);
            if (--m_codeMissing == 0) {
                m_utf8.See(m_codeLine, m_codeOffset);
                if (codepage::Cp852LetterOf(m_code) != 0) ++m_validAsUtf8;
            }
            return;
        }
        m_brokenUtf8 += m_codeLength - m_codeMissing;  // the sequence cut short
        m_codeMissing = 0;
    }
    if (b < 0x80) return;
    const int length = codepage::Utf8SequenceLength(b);
    if (length == 0) {
        ++m_brokenUtf8;
        return;
    }
    m_codeLength = length;
    m_codeMissing = length - 1;
    m_code = b & (0x7F >> length);
    m_codeLine = line;
    m_codeOffset = offset;
}

std::vector<Diagnosis> DataDiagnoser::Finish() {
    std::vector<Diagnosis> diagnoses;
    if (m_firstCount < 3) TakeFirstBytes();
    if (m_codeMissing > 0) {
        m_brokenUtf8 += m_codeLength - m_codeMissing;
        m_codeMissing = 0;
    }
    if (m_lineHasContent || !m_tag.empty()) EndLine();

    if (m_loneLineFeeds.count > 0) {
        Diagnosis lf = Evidence(DiagnosisKind::LfLineEnds, m_loneLineFeeds.count, m_loneLineFeeds.firstLine,
                                m_loneLineFeeds.firstOffset);
        lf.fix = Conversion(FixReason::LfLineEnds, DataConversion::LfLineEnds);
        diagnoses.push_back(lf);
    }
    // CR alone is a line end the check reads as well as CR LF: told, not mended.
    if (m_crs.count > 0 && m_crLineFeeds == 0 && m_loneLineFeeds.count == 0) {
        diagnoses.push_back(Evidence(DiagnosisKind::CrLineEnds, m_crs.count, m_crs.firstLine, m_crs.firstOffset));
    }

    // Another code page only where some byte is no letter CP852 allows.
    // UTF-8 when every byte above 0x7F belongs to a whole sequence; else
    // the single-byte code page that makes more of them allowed letters,
    // when it makes most of them so.
    if (m_foreign.count > 0) {
        if (m_utf8.count > 0 && m_brokenUtf8 == 0) {
            Diagnosis utf8 = Evidence(DiagnosisKind::Utf8, m_utf8.count, m_utf8.firstLine, m_utf8.firstOffset);
            utf8.letters = m_utf8.count;
            utf8.lettersValidAfter = m_validAsUtf8;
            if (m_validAsUtf8 > 0) utf8.fix = Conversion(FixReason::CodePage, DataConversion::FromUtf8);
            diagnoses.push_back(utf8);
        } else {
            const bool iso = m_validAsIso88592 > m_validAsWindows1250;
            const std::int64_t valid = iso ? m_validAsIso88592 : m_validAsWindows1250;
            if (2 * valid > m_foreign.count) {
                Diagnosis page = Evidence(iso ? DiagnosisKind::Iso88592 : DiagnosisKind::Windows1250, m_foreign.count,
                                          m_foreign.firstLine, m_foreign.firstOffset);
                page.letters = m_foreign.count;
                page.lettersValidAfter = valid;
                page.fix = Conversion(FixReason::CodePage,
                                      iso ? DataConversion::FromIso88592 : DataConversion::FromWindows1250);
                diagnoses.push_back(page);
            }
        }
    }

    const bool utf8Mark = StartsWithUtf8Mark();
    const bool utf16Mark =
        m_firstCount >= 2 && ((m_first[0] == 0xFF && m_first[1] == 0xFE) || (m_first[0] == 0xFE && m_first[1] == 0xFF));
    if (utf8Mark || utf16Mark) diagnoses.push_back(Evidence(DiagnosisKind::ByteOrderMark, 1, 1, 0));

    if (m_tabs.count > 0) {
        diagnoses.push_back(Evidence(DiagnosisKind::Tabs, m_tabs.count, m_tabs.firstLine, m_tabs.firstOffset));
    }
    if (m_anyContent && m_lastTag != "KZ:") {
        diagnoses.push_back(Evidence(DiagnosisKind::NoTrailer, 1, m_lastLine, m_lastOffset));
    }
    return diagnoses;
}

}  // namespace lorvik
