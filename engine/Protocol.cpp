// The protocol: the run's own message, the error list, or the header values
// with the recapitulation.
#include "engine/Protocol.h"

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

std::string CDataChecker::GetProtocol() const {
    if (!m_strResult.empty()) return m_strResult;

    std::string text;
    AppendLabelled(text, "Verze kontr. programu:    "_w1250, GetProgramVersion());
    AppendLabelled(text, "Jméno souboru:            "_w1250, m_strFileName);

    if (!m_errors.empty()) {
        text += "\r\n    Opravte si první chybu v datech a opakujte test!\r\n\r\n"_w1250;
        int nNumber = 0;
        for (const ErrorEntry& entry : m_errors) {
            text += "Chyba č. "_w1250;
            text += std::to_string(++nNumber);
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

    AppendLabelled(text, "Číslo sběrného účtu:      "_w1250, m_header.strPoolingAccount);
    AppendLabelled(text, "Pořadové číslo souboru:   "_w1250, m_header.strFileSeqNo);
    AppendLabelled(text, "CRC:                      "_w1250, std::to_string(m_wChecksum));
    AppendLabelled(text, "Jméno podniku:            "_w1250, m_header.strCompanyName);
    AppendLabelled(text, "Datum vytvoření souboru:  "_w1250, FormatDate(m_header.strCreationDate));
    std::string period(Piece(m_header.strPeriod, 2, 2));
    period += ".20";
    period += Piece(m_header.strPeriod, 0, 2);
    AppendLabelled(text, "Období:                   "_w1250, period);
    AppendLabelled(text, "Datum v posledním BZ:     "_w1250, FormatDate(m_totals.strLastTransactionDate));
    text += "\r\n";
    AppendRecapitulation(text);
    return text;
}

void CDataChecker::AppendRecapitulation(std::string& text) const {
    text += "                       Úhrad             Součet úhrad      Inkas             Součet inkas\r\n"_w1250;
    text += kSeparator;
    AppendRecapRow(text, "Celkem", m_totals.totAll);
    text += kSeparator;

    struct Row {
        std::string_view label;
        const RecapTotals& totals;
    };
    const Row homeBankRows[] = {
        {"Vklady", m_totals.Row(RecapRow::Deposits)},
        {"Lemva", m_totals.Row(RecapRow::Lemvo)},
        {"Běžné účty"_w1250, m_totals.Row(RecapRow::CurrentAccounts)},
        {"Úvěry"_w1250, m_totals.Row(RecapRow::Loans)},
        {"Symbols", m_totals.Row(RecapRow::Symbols)},
        {"Kartové účty"_w1250, m_totals.Row(RecapRow::CardAccounts)},
        {"Neurčeno"_w1250, m_totals.Row(RecapRow::Undetermined)},
    };
    RecapTotals homeBank;
    for (const Row& row : homeBankRows) homeBank += row.totals;
    if (homeBank.HasRecords()) {
        text += "\r\nZQ, a.s.\r\n--------\r\n";
        for (const Row& row : homeBankRows) {
            if (row.totals.HasRecords()) AppendRecapRow(text, row.label, row.totals);
        }
        text += kSeparator;
        AppendRecapRow(text, "Celkem", homeBank);
        text += kSeparator;
    }

    if (m_totals.Row(RecapRow::OtherBanks).HasRecords()) {
        text += "\r\nOstatní banky\r\n"_w1250;
        text += kSeparator;
        AppendRecapRow(text, "Celkem", m_totals.Row(RecapRow::OtherBanks));
        text += kSeparator;
    }
}

}  // namespace lorvik
