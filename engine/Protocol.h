// The protocol's texts and formats, for the protocol itself and for every
// front end that shows a piece of it apart (the page).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Cp1250.h"
#include "rules/Totals.h"

namespace lorvik {

class CDataChecker;

// A row of the recapitulation: the group it stands under (empty for the
// whole file, kHomeBankName for the home bank's kinds of account, the other
// banks' label for theirs), its label (kTotalLabel for the sum of a group or
// of the file) and its counts and sums.
struct RecapLine {
    std::string_view group;
    std::string_view label;
    RecapTotals totals;
};

// The recapitulation's rows in their order, those without records left
// out: the whole file; the home bank's kinds of account, then their sum;
// the other banks' sum. The protocol writes them, the page shows them.
std::vector<RecapLine> RecapitulationLines(const FileTotals& totals);

// RRMMDD as DD.MM.20RR; a shorter string gives what of those pieces exists.
std::string FormatDate(std::string_view date);
// The period RRMM as MM.20RR, the same way.
std::string FormatPeriod(std::string_view period);

// The labelled values at the top of a protocol, in their order: the first
// two head every protocol, the others one without faults.
enum class ProtocolItem {
    ProgramVersion,
    FileName,
    PoolingAccount,
    FileSeqNo,
    Checksum,
    CompanyName,
    CreationDate,
    Period,
    LastTransactionDate,
};

struct ProtocolItemText {
    ProtocolItem item;
    std::string_view label;  // without the colon the protocol puts after it
};
inline constexpr std::array<ProtocolItemText, 9> kProtocolItems = {{
    {ProtocolItem::ProgramVersion, "Verze kontr. programu"},
    {ProtocolItem::FileName, "Jméno souboru"_w1250},
    {ProtocolItem::PoolingAccount, "Číslo sběrného účtu"_w1250},
    {ProtocolItem::FileSeqNo, "Pořadové číslo souboru"_w1250},
    {ProtocolItem::Checksum, "CRC"},
    {ProtocolItem::CompanyName, "Jméno podniku"_w1250},
    {ProtocolItem::CreationDate, "Datum vytvoření souboru"_w1250},
    {ProtocolItem::Period, "Období"_w1250},
    {ProtocolItem::LastTransactionDate, "Datum v posledním BZ"_w1250},
}};
// The items that head every protocol; the rest describe a file without faults.
inline constexpr std::size_t kLeadingItemCount = 2;
static_assert([] {
    for (std::size_t i = 0; i < kProtocolItems.size(); ++i) {
        if (static_cast<std::size_t>(kProtocolItems[i].item) != i) return false;
    }
    return true;
}());

constexpr std::string_view LabelOf(ProtocolItem item) { return kProtocolItems[static_cast<std::size_t>(item)].label; }

// An item's value as the protocol writes it, from the checker's last run.
std::string ProtocolValue(const CDataChecker& checker, ProtocolItem item);

// A fault by its number in the list (from 1): "Chyba č. 3".
std::string FaultTitle(std::int64_t number);
// The line that heads a fault in the protocol: "Chyba č. 3 na řádku 12 ve
// sloupci 5", the line from 1 and the column 0-based, as a fault has them.
std::string FaultHeading(std::int64_t number, std::int64_t line, int column);
// The label of a fault's message.
inline constexpr std::string_view kFaultDescriptionLabel = "Popis chyby";

}  // namespace lorvik
