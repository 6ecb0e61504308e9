// Small data files for tests of the input and of the command line: a valid
// file for a given day and its pieces.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/Clock.h"
#include "support/ByteSum.h"

namespace lorvik::test {

inline std::string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value % 100);
    return text;
}

// RRMMDD of a date.
inline std::string DateField(const LocalDate& date) {
    return TwoDigits(date.year) + TwoDigits(date.month) + TwoDigits(date.day);
}

// A valid file of records payments of 123,45 Kč each to a home-bank lemvo
// account, dated `today`, with the given line end.
inline std::string ValidSample(const LocalDate& today, const std::string& eol = "\r\n", int records = 1) {
    const std::string date = DateField(today);
    const std::string period = date.substr(0, 4);
    std::string data = "UZ:A0000001111111111" "0167" + date + period + "64008" "31" "41" + eol + "NP:FIRMA" + eol;
    for (int i = 0; i < records; ++i) {
        data += "BZ:11" "000000000012345" + date + "0000450" "000000" "0001624018" "0000000013" "0308" + eol;
        data += "TE:MZDA" + eol;
    }
    char trailer[64];
    std::snprintf(trailer, sizeof trailer, "KZ:%07d%015lld%07d%015d", records, 12345LL * records, 0, 0);
    return data + trailer + eol;
}

}  // namespace lorvik::test
