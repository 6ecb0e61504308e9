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
};

}  // namespace lorvik
