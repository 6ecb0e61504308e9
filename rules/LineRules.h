// The rules of each kind of line, as functions of the line: each judges one
// line read with its read limit, reports every fault to the sink, and keeps
// what it learns in the header values or the file's totals. Rules go on
// after a fault unless the line's form leaves nothing more to judge.
//
// These are the plain rules, field by field: the reference that the fast
// path (rules/fast/) is held to.
#pragma once

#include <string>
#include <string_view>

#include "base/Clock.h"
#include "rules/RuleCode.h"
#include "rules/Totals.h"

namespace lorvik {

// Where the rules report.
class FaultSink {
public:
    virtual ~FaultSink() = default;
    // A fault of the line being judged: the message (Windows-1250), the
    // 0-based column and the number of bytes to mark from it (0: no data
    // excerpt).
    virtual void AddError(Rule rule, std::string_view message, int column, int count) = 0;
    // A notice for the user that is no fault of the data (Windows-1250).
    virtual void Notice(std::string_view content) = 0;
};

// The values of the header record and the company-name line. A value the
// rules did not accept stays empty; a turnover code the header did not give
// stays -1.
struct HeaderValues {
    std::string poolingAccount;
    std::string fileSeqNo;
    std::string creationDate;  // RRMMDD
    std::string period;        // RRMM
    std::string companyName;   // Windows-1250, blanks trimmed
    int paymentTurnoverCode = -1;
    int collectionTurnoverCode = -1;
    bool symbolExemption = false;  // the pooling account whose symbols are not checked

    bool operator==(const HeaderValues&) const = default;
};

namespace rules {

void CheckHeader(std::string_view line, const Clock& clock, HeaderValues& header, FaultSink& sink);
void CheckCompanyName(std::string_view line, HeaderValues& header, FaultSink& sink);
// A transaction record: its faults, and what it adds to the totals.
void CheckTransaction(std::string_view line, const HeaderValues& header, FileTotals& totals, FaultSink& sink);
void CheckTextLine(std::string_view line, FaultSink& sink);
// A symbol line whose tag picked it: name names the symbol in the
// messages, tag is the tag it must begin with.
void CheckSymbolLine(std::string_view line, const std::string& name, const std::string& tag, FaultSink& sink);
void CheckTrailer(std::string_view line, const FileTotals& totals, FaultSink& sink);

// The file's own total that a control value of the trailer is compared
// with, by the control value's place: the number and the sum of the
// payments (credit items), then of the collections (debit items).
constexpr std::int64_t ControlTotal(const RecapTotals& all, std::size_t index) {
    switch (index) {
    case 0: return all.nCount11;
    case 1: return all.llSum11;
    case 2: return all.nCount32;
    default: return all.llSum32;
    }
}

}  // namespace rules

}  // namespace lorvik
