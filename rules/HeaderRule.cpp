// The header record "UZ:", the first line of a data file:
//   1-3 tag, 4 CRC flag (A/N), 5-10 pooling account prefix, 11-20 pooling
//   account number (ends in 1), 21-24 file sequence number, 25-30 creation
//   date RRMMDD, 31-34 period RRMM, 35-39 company number, 40-41 payment
//   turnover code, 42-43 collection turnover code, 44 CR.
// Columns in the code below are 0-based.
#include "engine/Cp1250.h"
#include "engine/DataChecker.h"
#include "rules/AccountTables.h"
#include "rules/FieldChecks.h"

namespace lorvik {

namespace {

constexpr int kHeaderLength = 44;
constexpr int kFileAgeDays = 14;

// A pooling account whose payments carry turnover code 63 and whose
// collections carry none.
constexpr std::string_view kAccountWithCode63 = "0204067311";
// A pooling account whose deposit, lemvo and loan payments need no specific
// symbol.
constexpr std::string_view kSymbolExemptAccount = "0207046321";

}  // namespace

void CDataChecker::CheckHeader() {
    const std::string_view line = m_strLine;
    const std::string_view view(line);
    const int nLength = static_cast<int>(line.size());

    if (nLength != kHeaderLength || line[kHeaderLength - 1] != '\r') {
        AddError(Rule::U1,
                 "Úvodní věta nemá správnou délku!\r\n"
                 "První řádek souboru musí mít přesně 43 znaků. Např.\r\n"
                 "UZ:A000000111111111101670404070404640086500"_w1250,
                 0, nLength);
        return;
    }
    if (view.substr(0, 3) != "UZ:") {
        AddError(Rule::U2, "Úvodní věta nezačíná znaky UZ:"_w1250, 0, 3);
    }
    if (line[3] != 'A' && line[3] != 'N') {
        AddError(Rule::U3, "Příznak CRC může být pouze znak A nebo N!"_w1250, 3, 1);
    }

    int nBad = FindNonDigit(view, 4, 6);
    if (nBad != kNoColumn) {
        AddError(Rule::U4,
                 "V předčíslí sběrného účtu musí být pouze čísla.\r\n"
                 "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250,
                 nBad, 1);
    } else if (!IsPrefixMod11(view.substr(4, 6))) {
        AddError(Rule::U5, "Předčíslí sběrného účtu nesplňuje podmínku na modulo 11."_w1250, 4, 6);
    }

    nBad = FindNonDigit(view, 10, 10);
    if (nBad != kNoColumn) {
        AddError(Rule::U6,
                 "V čísle sběrného účtu musí být pouze čísla.\r\n"
                 "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250,
                 nBad, 1);
    } else if (!IsAccountMod11(view.substr(10, 10))) {
        AddError(Rule::U7, "Číslo sběrného účtu nesplňuje podmínku na modulo 11."_w1250, 10, 10);
    }
    if (line[19] != '1') {
        AddError(Rule::U8, "Sběrný účet musí končit číslicí 1."_w1250, 19, 1);
    }
    m_strPoolingAccount = line.substr(10, 10);
    m_bSymbolExemption = (m_strPoolingAccount == kSymbolExemptAccount);
    const bool bCode63Account = (m_strPoolingAccount == kAccountWithCode63);

    nBad = FindNonDigit(view, 20, 4);
    if (nBad != kNoColumn) {
        AddError(Rule::U9,
                 "V pořadovém čísle souboru musí být pouze čísla.\r\n"
                 "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250,
                 nBad, 1);
    } else {
        m_strFileSeqNo = line.substr(20, 4);
    }

    const std::string_view creationDate = view.substr(24, 6);
    if (FindNonDigit(view, 24, 6) != kNoColumn || !IsValidDate(creationDate, DateKind::YYMMDD)) {
        AddError(Rule::U10, "V položce 'Datum vytvoření souboru' musí být datum ve tvaru RRMMDD."_w1250,
                 24, 6);
    } else {
        if (!IsWithinDays(creationDate, kFileAgeDays, m_clock)) {
            m_pUi->MessageBox("Soubor je starší než 14 dní, přesto bude zpracován."_w1250, MsgButtons::Ok,
                              MsgIcon::Information);
        }
        m_strCreationDate = creationDate;
    }

    const std::string_view period = view.substr(30, 4);
    if (FindNonDigit(view, 30, 4) != kNoColumn) {
        AddError(Rule::U11, "V položce 'Období' musí být datum ve tvaru RRMM."_w1250, 30, 4);
    } else if (!CheckPeriod(period, m_clock, *m_pUi)) {
        AddError(Rule::U12,
                 "V položce období je špatné datum. Uvádí se ve tvaru RRMM\r\n"
                 "a je přípustný tento, minulý nebo následující měsíc."_w1250,
                 30, 4);
    } else {
        m_strPeriod = period;
    }

    nBad = FindNonDigit(view, 34, 5);
    if (nBad != kNoColumn) {
        AddError(Rule::U13,
                 "V čísle podniku musí být pouze čísla.\r\n"
                 "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250,
                 nBad, 1);
    }

    nBad = FindNonDigit(view, 39, 2);
    if (nBad != kNoColumn) {
        AddError(Rule::U14,
                 "V kódu obratu pro transakce typu 11 (úhrady) musí být pouze čísla.\r\n"
                 "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250,
                 nBad, 1);
    } else {
        m_nPaymentTurnoverCode = static_cast<int>(DigitsValue(view.substr(39, 2)));
        if (bCode63Account) {
            if (m_nPaymentTurnoverCode != 63) {
                AddError(Rule::U15, "Pro sběrný účet 0204067311 musí být kódu obratu pro úhrady roven 63."_w1250,
                         39, 2);
            }
        } else if (!IsPaymentTurnoverCode(m_nPaymentTurnoverCode)) {
            AddError(Rule::U16, "V kódu obratu pro transakce typu 11 (úhrady) je nepřípustný kód obratu."_w1250,
                     39, 2);
        }
    }

    nBad = FindNonDigit(view, 41, 2);
    if (nBad != kNoColumn) {
        AddError(Rule::U17,
                 "V kódu obratu pro transakce typu 32 (inkasa) musí být pouze čísla.\r\n"
                 "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250,
                 nBad, 1);
    } else {
        m_nCollectionTurnoverCode = static_cast<int>(DigitsValue(view.substr(41, 2)));
        if (!IsCollectionTurnoverCode(m_nCollectionTurnoverCode)) {
            AddError(Rule::U18, "V kódu obratu pro transakce typu 32 (inkasa) je nepřípustný kód obratu."_w1250,
                     41, 2);
        }
        if (bCode63Account && m_nCollectionTurnoverCode != 0) {
            AddError(Rule::U19, "Pro sběrný účet 0204067311 musí být kód obratu pro inkasa roven 0."_w1250, 41, 2);
        }
    }

    if (m_nPaymentTurnoverCode == 65 && m_nCollectionTurnoverCode != 0 && m_nCollectionTurnoverCode != -1) {
        AddError(Rule::U20, "Pro úhrady s kódem obratu 65 musí být kód obratu inkas roven nule."_w1250, 39, 4);
    }
}

}  // namespace lorvik
