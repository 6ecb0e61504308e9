// The protocol: the run's own message, the error list, or the header values
// with the recapitulation.
#include "engine/Protocol.h"

#include <span>

#include "base/Cp1250.h"
#include "engine/DataChecker.h"
#include "base/ProgramVersion.h"

namespace lorvik {

namespace {

// Characters from..from+count-1 (0-based) of text, as far as they exist.
std::string_view Piece(std::string_view text, std::size_t from, std::size_t count) {
    if (from >= text.size()) return {};
    return text.substr(from, count);
}

void AppendLabelled(std::string& text, std::string_view label, std::string_view value) {
    text += label;
    text += value;
    text += "\r\n";
}

constexpr std::string_view kSeparator =
    "-----------------------------------------------------------------------------------------\r\n";

}  // namespace

std::string FormatDate(std::string_view date) {
    std::string text;
    text += Piece(date, 4, 2);
    text += '.';
    text += Piece(date, 2, 2);
    text += ".20";
    text += Piece(date, 0, 2);
    return text;
}

std::string FormatPeriod(std::string_view period) {
    std::string text(Piece(period, 2, 2));
    text += ".20";
    text += Piece(period, 0, 2);
    return text;
}

std::string CDataChecker::GetProtocol() const {
    if (!m_strResult.empty()) return m_strResult;

    std::string text;
    AppendLabelled(text, "Verze kontr. programu:    "_w1250, GetProgramVersion());
    AppendLabelled(text, "Jméno souboru:            "_w1250, m_strFileName);

    if (!m_errors.empty()) {
        text += "\r\n    Opravte si první chybu v datech a opakujte test!\r\n\r\n"_w1250;
        int number = 0;
        for (const ErrorEntry& entry : m_errors) {
            text += "Chyba č. "_w1250;
            text += std::to_string(++number);
            text += " na řádku "_w1250;
            text += std::to_string(entry.nLine);
            text += " ve sloupci ";
            text += std::to_string(entry.nColumn + 1);
            text += "\r\nPopis chyby: ";
            text += entry.strDescription;
            text += "\r\nOpis dat:\r\n";
            text += entry.strExcerpt;
            text += "\r\n";
        }
        return text;
    }

    AppendLabelled(text, "Číslo sběrného účtu:      "_w1250, m_header.poolingAccount);
    AppendLabelled(text, "Pořadové číslo souboru:   "_w1250, m_header.fileSeqNo);
    AppendLabelled(text, "CRC:                      "_w1250, std::to_string(m_wChecksum));
    AppendLabelled(text, "Jméno podniku:            "_w1250, m_header.companyName);
    AppendLabelled(text, "Datum vytvoření souboru:  "_w1250, FormatDate(m_header.creationDate));
    AppendLabelled(text, "Období:                   "_w1250, FormatPeriod(m_header.period));
    AppendLabelled(text, "Datum v posledním BZ:     "_w1250, FormatDate(m_totals.lastTransactionDate));
    text += "\r\n";
    AppendRecapitulation(text);
    return text;
}

void CDataChecker::AppendRecapitulation(std::string& text) const {
    text += "                       Úhrad             Součet úhrad      Inkas             Součet inkas\r\n"_w1250;
    text += kSeparator;
    AppendRecapRow(text, kTotalLabel, m_totals.totAll);
    text += kSeparator;

    const auto homeBankRows = std::span(kRecapRowTexts).first<kHomeBankRowCount>();
    RecapTotals homeBank;
    for (const RecapRowText& row : homeBankRows) homeBank += m_totals.Row(row.row);
    if (homeBank.HasRecords()) {
        text += "\r\n";
        text += kHomeBankName;
        text += "\r\n";
        text += std::string(kHomeBankName.size(), '-');
        text += "\r\n";
        for (const RecapRowText& row : homeBankRows) {
            if (m_totals.Row(row.row).HasRecords()) AppendRecapRow(text, row.label, m_totals.Row(row.row));
        }
        text += kSeparator;
        AppendRecapRow(text, kTotalLabel, homeBank);
        text += kSeparator;
    }

    const RecapRowText& otherBanks = kRecapRowTexts[kHomeBankRowCount];
    if (m_totals.Row(otherBanks.row).HasRecords()) {
        text += "\r\n";
        text += otherBanks.label;
        text += "\r\n";
        text += kSeparator;
        AppendRecapRow(text, kTotalLabel, m_totals.Row(otherBanks.row));
        text += kSeparator;
    }
}

}  // namespace lorvik
