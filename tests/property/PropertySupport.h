// Shared pieces of the property tests: a generated valid data file chosen by
// rapidcheck, the check of bytes in memory, and reading the rows of the
// recapitulation back out of a protocol.
#pragma once

#include <rapidcheck.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Cp1250.h"
#include "engine/DataChecker.h"
#include "support/ByteSum.h"
#include "support/ScriptedServices.h"
#include "tools/generator/DataGenerator.h"

namespace lorvik::prop {

struct GeneratedFile {
    gen::GenOptions options;
    gen::GenSummary summary;
    std::string bytes;
};

// A valid file of the generator, every choice made by rapidcheck so that a
// failing case is shown and shrunk by its seed, size and switches.
inline GeneratedFile PickValidFile(int maxRecords = 30) {
    GeneratedFile file;
    gen::GenOptions& o = file.options;
    o.today.year = *rc::gen::inRange(2001, 2099).as("year");
    o.today.month = *rc::gen::inRange(1, 13).as("month");
    o.today.day = *rc::gen::inRange(1, 29).as("day");
    o.records = *rc::gen::inRange(1, maxRecords + 1).as("records");
    o.seed = *rc::gen::arbitrary<std::uint32_t>().as("seed");
    o.symbolLines = *rc::gen::arbitrary<bool>().as("symbol lines");
    const int sections = *rc::gen::inRange(0, 3).as("sections (both, home, other)");
    o.homeBank = sections != 2;
    o.otherBanks = sections != 1;
    o.periodOffset = *rc::gen::inRange(-1, 2).as("period offset");
    o.poolingAccount = *rc::gen::element<std::string>("", "0204067311", "0207046321").as("pooling account");
    file.bytes = gen::GenerateDataFile(o, file.summary);
    return file;
}

// The protocol of bytes checked in memory on the file's own "today".
struct CheckedFile {
    std::string protocol;
    std::vector<ErrorEntry> errors;
    RecapTotals all;
    std::vector<RecapTotals> rows;  // indexed by RecapRow
};

using test::ByteSum;

inline CheckedFile CheckInMemory(const std::string& bytes, const LocalDate& today,
                                 FaultObserver* observer = nullptr) {
    const FixedDateClock clock(today);
    test::ScriptedServices ui;
    CDataChecker checker(clock);
    checker.SetFaultObserver(observer);
    RC_ASSERT(checker.RunOnData(bytes, "12345678.01A", ByteSum(bytes), ui) == kErrorSuccess);
    CheckedFile result;
    result.protocol = checker.GetProtocol();
    result.errors = checker.Errors();
    result.all = checker.AllTotals();
    for (int row = 0; row <= static_cast<int>(RecapRow::CardAccounts); ++row) {
        result.rows.push_back(checker.Totals(static_cast<RecapRow>(row)));
    }
    return result;
}

// The digits of a piece of a row ("1 234,56 Kč" gives 123456).
inline std::int64_t DigitsOf(std::string_view text) {
    std::int64_t value = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
    }
    return value;
}

// One row of the recapitulation table read back: label in columns 1-19,
// then count, sum, count, sum in their fixed columns.
inline RecapTotals ParseRow(std::string_view row) {
    RecapTotals totals;
    totals.nCount11 = DigitsOf(row.substr(19, 9));
    totals.llSum11 = DigitsOf(row.substr(30, 23));
    totals.nCount32 = DigitsOf(row.substr(55, 9));
    totals.llSum32 = DigitsOf(row.substr(66, 23));
    return totals;
}

// The first "Celkem" row after the line that is exactly after (or after
// the start of the protocol when after is empty); none when that line or
// row does not exist.
inline std::optional<RecapTotals> CelkemRowAfter(const std::string& protocol, std::string_view after) {
    std::size_t pos = 0;
    if (!after.empty()) {
        const std::string marker = "\r\n" + std::string(after) + "\r\n";
        pos = protocol.find(marker);
        if (pos == std::string::npos) return std::nullopt;
        pos += marker.size();
    }
    const std::size_t row = protocol.find("\r\nCelkem ", pos);
    if (row == std::string::npos) return std::nullopt;
    const std::size_t end = protocol.find("\r\n", row + 2);
    return ParseRow(std::string_view(protocol).substr(row + 2, end - row - 2));
}

inline bool SameTotals(const RecapTotals& a, const RecapTotals& b) {
    return a.nCount11 == b.nCount11 && a.llSum11 == b.llSum11 && a.nCount32 == b.nCount32 && a.llSum32 == b.llSum32;
}

inline RecapTotals Plus(RecapTotals a, const RecapTotals& b) {
    a += b;
    return a;
}

// The protocol without its "CRC:" line.
inline std::string WithoutChecksumLine(const std::string& protocol) {
    const std::size_t pos = protocol.find("\r\nCRC:");
    if (pos == std::string::npos) return protocol;
    const std::size_t end = protocol.find("\r\n", pos + 2);
    return protocol.substr(0, pos) + protocol.substr(end);
}

// The offsets at which the lines of a file begin.
inline std::vector<std::size_t> LineStarts(const std::string& bytes) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') continue;
        std::size_t next = i + 1;
        if (next < bytes.size() && bytes[next] == '\n') ++next;
        if (next < bytes.size()) starts.push_back(next);
    }
    return starts;
}

}  // namespace lorvik::prop
