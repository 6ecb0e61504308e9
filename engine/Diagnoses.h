// Whole-file diagnoses: where the bytes show the likely cause of many faults
// at once (line ends of LF alone or CR alone, a file saved in another code
// page than CP852, a byte-order mark, tab characters, no trailer at the
// end), one diagnosis with its evidence, so that the person reads one cause
// and not a thousand faults. Built only when a front end asks for them, over
// the joined data fed in order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Explanation.h"

namespace lorvik {

enum class DiagnosisKind : std::uint8_t {
    LfLineEnds,     // lines end with LF alone
    CrLineEnds,     // lines end with CR alone (no LF after any)
    Utf8,           // letters written as UTF-8
    Windows1250,    // letters written in Windows-1250
    Iso88592,       // letters written in ISO-8859-2
    ByteOrderMark,  // the data begins with a byte-order mark
    Tabs,           // tab characters
    NoTrailer,      // the data does not end with a trailer: cut, or a volume missing
};
inline constexpr std::array<std::string_view, 8> kDiagnosisKeys = {
    "lf_line_ends", "cr_line_ends", "utf8", "windows_1250", "iso_8859_2", "byte_order_mark", "tabs", "no_trailer"};
constexpr std::string_view KeyOf(DiagnosisKind kind) { return kDiagnosisKeys[static_cast<std::size_t>(kind)]; }

struct Diagnosis {
    DiagnosisKind kind = DiagnosisKind::LfLineEnds;
    // The evidence: how many times the sign was seen, and the first line
    // (1-based, counted as the check counts lines) and byte offset where.
    std::int64_t count = 0;
    std::int64_t firstLine = 0;
    std::int64_t firstOffset = 0;
    // A code page: how many letters outside CP852's allowed ones there are,
    // and how many of them would be allowed letters after conversion.
    std::int64_t letters = 0;
    std::int64_t lettersValidAfter = 0;
    // The fix the diagnosis offers, if any (line ends, code page).
    std::optional<Fix> fix;

    bool operator==(const Diagnosis&) const = default;
};

// Fed the joined data from its start, chunk after chunk; Finish gives the
// diagnoses in the order of DiagnosisKind.
class DataDiagnoser {
public:
    void Feed(std::string_view bytes);
    std::vector<Diagnosis> Finish();

private:
    // One sign in the data: how often, and where first.
    struct Sign {
        std::int64_t count = 0;
        std::int64_t firstLine = 0;
        std::int64_t firstOffset = 0;
        void See(std::int64_t line, std::int64_t offset) {
            if (count++ == 0) {
                firstLine = line;
                firstOffset = offset;
            }
        }
    };
    bool StartsWithUtf8Mark() const;
    void TakeFirstBytes();
    void TakeLetter(std::uint8_t b, std::int64_t line, std::int64_t offset);
    void TakeUtf8(std::uint8_t b, std::int64_t line, std::int64_t offset);
    void EndLine();

    std::int64_t m_offset = 0;  // of the next byte
    std::int64_t m_line = 1;    // lines end with CR, as the check counts them
    bool m_afterCr = false;
    // The data's first bytes and their lines, held back until it is known
    // whether they are a byte-order mark.
    std::uint8_t m_first[3] = {};
    std::int64_t m_firstLines[3] = {};
    int m_firstCount = 0;

    Sign m_loneLineFeeds;  // LF not right after a CR
    Sign m_crs;
    std::int64_t m_crLineFeeds = 0;  // CR LF pairs
    Sign m_tabs;

    // Bytes above 0x7F that are no letter CP852 allows, and how many of them
    // would be allowed letters read as Windows-1250 or ISO-8859-2.
    Sign m_foreign;
    std::int64_t m_validAsWindows1250 = 0;
    std::int64_t m_validAsIso88592 = 0;
    // UTF-8: whole sequences (their first byte's place), those that are an
    // allowed letter, and bytes above 0x7F that belong to no whole sequence.
    Sign m_utf8;
    std::int64_t m_validAsUtf8 = 0;
    std::int64_t m_brokenUtf8 = 0;
    char32_t m_code = 0;    // of the sequence being read
    int m_codeMissing = 0;  // its continuation bytes still due
    int m_codeLength = 0;   // its length
    std::int64_t m_codeLine = 0;
    std::int64_t m_codeOffset = 0;

    // The last line with more than blanks and end-of-file bytes (lines split
    // at CR and at LF alone, so that a file with LF line ends has its
    // trailer too): its first bytes and where it begins.
    std::string m_tag;
    bool m_lineHasContent = false;
    std::int64_t m_lineLine = 1;
    std::int64_t m_lineOffset = 0;
    std::string m_lastTag;
    std::int64_t m_lastLine = 0;
    std::int64_t m_lastOffset = 0;
    bool m_anyContent = false;
};

}  // namespace lorvik
