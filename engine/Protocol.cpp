// The protocol: the run's own message, the error list, or the header values
// with the recapitulation.
#include "engine/Protocol.h"

#include <algorithm>
#include <span>

#include "base/Cp1250.h"
#include "engine/DataChecker.h"
#include "base/ProgramVersion.h"

namespace lorvik {

namespace {

// Characters from..from+count-1 (0-based) of text, as far as they exist.
std::string_view Piece(std::string_view text, std::size_t from, std::size_t count) {
    // substr throws when it starts past the end, so a short or empty field gives an empty piece
    // here; a count reaching past the end is clipped by substr itself.
    if (from >= text.size()) return {};
    return text.substr(from, count);
}

// The items' labels end with a colon, the values start in one column.
constexpr std::size_t kValueColumn = 26;

void AppendItems(std::string& text, const CDataChecker& checker, std::span<const ProtocolItemText> items) {
    for (const ProtocolItemText& item : items) {
        std::string label(item.label);
        label += ':';
        // The max keeps resize from cutting a label that is longer than the column. A label of 12
        // characters and its colon get 13 blanks, so the value starts after 26; one of 26 or more
        // with its colon is followed by its value directly.
        label.resize(std::max(kValueColumn, label.size()), ' ');
        text += label;
        text += ProtocolValue(checker, item.item);
        text += "\r\n";
    }
}

constexpr std::string_view kSeparator =
    "-----------------------------------------------------------------------------------------\r\n";

}  // namespace

// Takes year, month and day as two digits each and turns them round, with the century fixed at 20:
// "240131" becomes "31.01.2024". The digits are not checked, and missing ones leave their place
// empty, so an empty date gives "..20".
std::string FormatDate(std::string_view date) {
    std::string text;
    text += Piece(date, 4, 2);
    text += '.';
    text += Piece(date, 2, 2);
    text += ".20";
    text += Piece(date, 0, 2);
    return text;
}

// Year and month, turned round in the same way: "2401" becomes "01.2024".
std::string FormatPeriod(std::string_view period) {
    std::string text(Piece(period, 2, 2));
    text += ".20";
    text += Piece(period, 0, 2);
    return text;
}

std::string ProtocolValue(const CDataChecker& checker, ProtocolItem item) {
    switch (item) {
    case ProtocolItem::ProgramVersion: return GetProgramVersion();
    case ProtocolItem::FileName: return checker.FileName();
    case ProtocolItem::PoolingAccount: return checker.Header().poolingAccount;
    case ProtocolItem::FileSeqNo: return checker.Header().fileSeqNo;
    case ProtocolItem::Checksum: return std::to_string(checker.Checksum());
    case ProtocolItem::CompanyName: return checker.Header().companyName;
    case ProtocolItem::CreationDate: return FormatDate(checker.Header().creationDate);
    case ProtocolItem::Period: return FormatPeriod(checker.Header().period);
    case ProtocolItem::LastTransactionDate: return FormatDate(checker.LastTransactionDate());
    }
    // Reached only by a value outside the cases above; its item then shows a label with nothing
    // after it.
    return {};
}

std::string FaultTitle(std::int64_t number) { return std::string("Chyba č. "_w1250) + std::to_string(number); }

std::string FaultHeading(std::int64_t number, std::int64_t line, int column) {
    return FaultTitle(number) + std::string(" na řádku "_w1250) + std::to_string(line) + " ve sloupci " +
           std::to_string(column + 1);
}

std::string CDataChecker::GetProtocol() const {
    // A message of the run's own replaces the whole protocol, even when errors were recorded.
    if (!m_strResult.empty()) return m_strResult;

    std::string text;
    const auto items = std::span(kProtocolItems);
    // The leading items stand in both forms of the protocol; the remaining ones follow only when
    // there are no errors.
    AppendItems(text, *this, items.first<kLeadingItemCount>());

    if (!m_errors.empty()) {
        text += "\r\n    Opravte si první chybu v datech a opakujte test!\r\n\r\n"_w1250;
        std::int64_t number = 0;
        for (const ErrorEntry& entry : m_errors) {
            text += FaultHeading(++number, entry.nLine, entry.nColumn);
            text += "\r\n";
            text += kFaultDescriptionLabel;
            text += ": ";
            text += entry.strDescription;
            text += "\r\nOpis dat:\r\n";
            text += entry.strExcerpt;
            text += "\r\n";
        }
        return text;
    }

    AppendItems(text, *this, items.subspan<kLeadingItemCount>());
    text += "\r\n";
    AppendRecapitulation(text);
    return text;
}

// The order matters to AppendRecapitulation, which starts a heading whenever the group changes:
// lines of one group must stay together. With records in two home bank rows and in the other
// banks' row, the result is the grand total, the two rows, their sum and the other banks' sum,
// five lines.
std::vector<RecapLine> RecapitulationLines(const FileTotals& totals) {
    std::vector<RecapLine> lines{{{}, kTotalLabel, totals.totAll}};
    const auto homeBankRows = std::span(kRecapRowTexts).first<kHomeBankRowCount>();
    RecapTotals homeBank;
    // Summed before any line is added, because the sum decides whether the group appears at all.
    for (const RecapRowText& row : homeBankRows) homeBank += totals.Row(row.row);
    if (homeBank.HasRecords()) {
        for (const RecapRowText& row : homeBankRows) {
            if (totals.Row(row.row).HasRecords()) lines.push_back({kHomeBankName, row.label, totals.Row(row.row)});
        }
        lines.push_back({kHomeBankName, kTotalLabel, homeBank});
    }
    // This row comes right after the home bank's rows in the table. Its own label serves as the
    // group name, and its single line is labelled as a sum.
    const RecapRowText& otherBanks = kRecapRowTexts[kHomeBankRowCount];
    if (totals.Row(otherBanks.row).HasRecords())
        lines.push_back({otherBanks.label, kTotalLabel, totals.Row(otherBanks.row)});
    return lines;
}

// Each group under its name (the home bank's underlined, as its kinds of
// account follow), each sum between two separators.
void CDataChecker::AppendRecapitulation(std::string& text) const {
    AppendRecapHeading(text);
    std::string_view group;
    for (const RecapLine& line : RecapitulationLines(m_totals)) {
        // The group starts out empty, as does that of the grand total, so the grand total gets no
        // heading of its own.
        if (line.group != group) {
            group = line.group;
            text += "\r\n";
            text += group;
            text += "\r\n";
            if (group == kHomeBankName) {
                text += std::string(group.size(), '-');
                text += "\r\n";
            }
        }
        // A sum is known by its label alone, so a row of any kind given that label would be framed
        // by separators too.
        const bool sum = line.label == kTotalLabel;
        if (sum) text += kSeparator;
        AppendRecapRow(text, line.label, line.totals);
        if (sum) text += kSeparator;
    }
}

}  // namespace lorvik
