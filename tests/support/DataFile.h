// Building blocks of data files for tests: one sound line of every kind, a
// way to change a field in place, and the files under tests/data.
#pragma once

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/Clock.h"
#include "support/ByteSum.h"

namespace lorvik::test {

// "Today" of the sound lines below: the period 2501 is this month and the
// creation date 250115 is five days old.
inline constexpr LocalDate kToday{2025, 1, 20};

// Pooling account 1111111111 (modulo 11, last digit 1), sequence number 0001,
// created 15 January 2025, period 2501, company 64008, turnover codes 31
// (payments) and 41 (collections).
inline constexpr std::string_view kHeader = "UZ:A000000111111111100012501152501640083141";
inline constexpr std::string_view kCompany = "NP:FIRMA";
// A payment of 123,45 Kc on 15 January 2025 to the lemvo account 0001624018
// at the home bank; passes every rule under the header above.
inline constexpr std::string_view kRecord = "BZ:110000000000123452501150000450000000000162401800000000130308";
inline constexpr std::string_view kText = "TE:MZDA";
// One credit item of 12345 hundredths, no debit items.
inline constexpr std::string_view kTrailer = "KZ:00000010000000000123450000000000000000000000";

static_assert(kHeader.size() == 43 && kRecord.size() == 63 && kTrailer.size() == 47);

// The lines joined, each followed by the line end.
inline std::string JoinLines(std::initializer_list<std::string_view> lines, std::string_view eol = "\r\n") {
    std::string data;
    for (std::string_view line : lines) {
        data += line;
        data += eol;
    }
    return data;
}

// A copy of line with text written over it from the 1-based column on.
inline std::string Put(std::string_view line, int column, std::string_view text) {
    std::string changed(line);
    changed.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return changed;
}

// A trailer record with the four control values.
inline std::string TrailerFor(std::int64_t nCount11, std::int64_t llSum11, std::int64_t nCount32,
                              std::int64_t llSum32) {
    const auto digits = [](std::int64_t value, std::size_t width) {
        std::string text = std::to_string(value);
        return std::string(width - text.size(), '0') + text;
    };
    return "KZ:" + digits(nCount11, 7) + digits(llSum11, 15) + digits(nCount32, 7) + digits(llSum32, 15);
}

inline std::string ReadTestFile(const std::string& name) {
    const std::string path = std::string(LORVIK_TEST_DATA_DIR) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace lorvik::test
