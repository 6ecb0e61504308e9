// The transaction record "BZ:", one payment (type 11) or collection (32):
//   1-3 tag, 4-5 type, 6-20 amount in hundredths, 21-26 date RRMMDD,
//   27-33 bank code of the client account, 34-39 its prefix, 40-49 its
//   number, 50-59 specific symbol, 60-63 constant symbol, 64 CR.
// At the home bank the account number tells the kind of account (its
// agenda), which binds the transaction type and turnover code.
// Columns in the code below are 0-based.
#include <optional>

#include "engine/Cp1250.h"
#include "engine/DataChecker.h"
#include "rules/AccountTables.h"
#include "rules/FieldChecks.h"

namespace lorvik {

namespace {

constexpr int kRecordLength = 64;

constexpr int kType = 3;
constexpr int kAmount = 5;
constexpr int kDate = 20;
constexpr int kBankCode = 26;
constexpr int kPrefix = 33;
constexpr int kAccount = 39;
constexpr int kSpecificSymbol = 49;
constexpr int kConstantSymbol = 59;

bool IsOneOf(int nAgenda, std::initializer_list<int> agendas) {
    for (int a : agendas) {
        if (a == nAgenda) return true;
    }
    return false;
}

}  // namespace

void CDataChecker::CheckTransaction() {
    const std::string& line = m_strLine;
    const std::string_view view(line);
    const int nLength = static_cast<int>(line.size());

    if (nLength != kRecordLength || line[kRecordLength - 1] != '\r') {
        AddError(Rule::B1,
                 "Běžná věta musí mít přesně 63 znaků na jednom řádku. Např.\r\n"
                 "BZ:110000000000001000404070000100000001111111111800002101910138"_w1250,
                 0, nLength);
        return;
    }
    if (view.substr(0, 3) != "BZ:") {
        AddError(Rule::B2, "Běžná věta nezačíná znaky BZ:"_w1250, 0, 3);
    }

    // Most records are sound: when everything between the tag and the CR is
    // digits, no field needs a scan of its own for a non-digit.
    const bool bAllDigits = AllDigits(view.substr(3, 60));
    const auto findNonDigit = [&view, bAllDigits](int nColumn, int nCount) {
        return bAllDigits ? kNoColumn : FindNonDigit(view, nColumn, nCount);
    };

    // Type, and the header's turnover code that goes with it (-1: absent).
    int nType = -1;
    int nTurnoverCode = -1;
    if (findNonDigit(kType, 2) == kNoColumn) nType = static_cast<int>(DigitsValue(view.substr(kType, 2)));
    if (nType != 11 && nType != 32) {
        nType = -1;
        m_bTotalsValid = false;
        AddError(Rule::B3, "Typ transakce může být pouze 11 nebo 32."_w1250, kType, 2);
    } else {
        nTurnoverCode = (nType == 11) ? m_nPaymentTurnoverCode : m_nCollectionTurnoverCode;
        if (nTurnoverCode == 0) {
            AddError(Rule::B4, "Uvedený typ transakce má v úvodní větě nulový kód obratu."_w1250, kType, 2);
        }
    }

    std::optional<std::int64_t> amount;
    int nBad = findNonDigit(kAmount, 15);
    if (nBad != kNoColumn) {
        m_bTotalsValid = false;
        AddError(Rule::B5, "V částce se musí vyskytovat pouze čísla."_w1250, nBad, 1);
    } else {
        amount = DigitsValue(view.substr(kAmount, 15));
        if (nType != -1) m_totAll.Add(nType, *amount);
    }

    const std::string_view date = view.substr(kDate, 6);
    if (findNonDigit(kDate, 6) != kNoColumn || !IsValidDate(date, DateKind::YYMMDD)) {
        AddError(Rule::B6, "V položce 'Datum transakce' musí být datum ve tvaru RRMMDD."_w1250, kDate, 6);
    } else {
        m_strLastTransactionDate = date;
        if (m_strPeriod.size() == 4 && m_strPeriod != date.substr(0, 4)) {
            AddError(Rule::B7,
                     std::string("Rok a měsíc v datumu transakce se musí shodovat s obdobím '"_w1250) +
                         m_strPeriod + std::string("' (RRMM) v úvodní větě."_w1250),
                     kDate, 4);
        }
    }

    std::optional<std::string_view> bankCode;
    nBad = findNonDigit(kBankCode, 7);
    if (nBad != kNoColumn) {
        AddError(Rule::B8, "V kódu banky se musí vyskytovat pouze čísla."_w1250, nBad, 1);
    } else {
        bankCode = view.substr(kBankCode, 7);
    }

    std::optional<std::string_view> prefix;
    nBad = findNonDigit(kPrefix, 6);
    if (nBad != kNoColumn) {
        AddError(Rule::B9, "V předčíslí účtu klienta se musí vyskytovat pouze čísla."_w1250, nBad, 1);
    } else if (!IsPrefixMod11(view.substr(kPrefix, 6))) {
        AddError(Rule::B10, "Předčíslí účtu klienta nesplňuje podmínku na modulo 11."_w1250, kPrefix, 6);
    } else {
        prefix = view.substr(kPrefix, 6);
    }

    std::optional<std::string_view> account;
    nBad = findNonDigit(kAccount, 10);
    if (nBad != kNoColumn) {
        AddError(Rule::B11, "V čísle účtu klienta musí být pouze čísla."_w1250, nBad, 1);
    } else if (!IsAccountMod11(view.substr(kAccount, 10))) {
        AddError(Rule::B12, "Číslo účtu klienta nesplňuje podmínku na modulo 11."_w1250, kAccount, 10);
    } else if (DigitsValue(view.substr(kAccount, 10)) == 0) {
        AddError(Rule::B13, "Číslo účtu klienta nesmí být nula."_w1250, kAccount, 10);
    } else {
        account = view.substr(kAccount, 10);
    }

    std::optional<std::string_view> specificSymbol;
    nBad = findNonDigit(kSpecificSymbol, 10);
    if (nBad != kNoColumn) {
        AddError(Rule::B14, "Ve specifickém symbolu musí být pouze čísla."_w1250, nBad, 1);
    } else {
        specificSymbol = view.substr(kSpecificSymbol, 10);
    }

    nBad = findNonDigit(kConstantSymbol, 4);
    if (nBad != kNoColumn) {
        AddError(Rule::B15, "V konstantním symbolu u čísla účtu klienta musí být pouze čísla."_w1250, nBad, 1);
    } else if (!IsConstantSymbolAllowed(static_cast<int>(DigitsValue(view.substr(kConstantSymbol, 4))),
                                        bankCode)) {
        AddError(Rule::B16, "V transakci je nepovolený konstantní symbol."_w1250, kConstantSymbol, 4);
    }

    // Without a sound client account the record reaches the run's totals but
    // no row of the recapitulation, and the account rules do not apply.
    if (!bankCode || !prefix || !account) return;

    const int nAgenda = DeriveAgenda(*prefix, *account, *bankCode);
    const bool bCodes = nType != -1 && nTurnoverCode != -1;
    if (*bankCode == kHomeBankCode) {
        if (nAgenda == 0) {
            AddError(Rule::B17, "Z čísla účtu nelze zjistit agendu."_w1250, kAccount, 10);
        }
        if (nType == 32 && !IsCollectionAgenda(nAgenda)) {
            AddError(Rule::B18, "Inkasa jsou povolena pouze pro lemvové a běžné účty."_w1250, kType, 2);
        }
        if (IsOneOf(nAgenda, {1, 2, 10})) {  // deposit, lemvo and loan accounts
            if (specificSymbol && !m_bSymbolExemption) {
                if (DigitsValue(*specificSymbol) == 0) {
                    AddError(Rule::B19, "Pro uvedený účet klienta musí být specifický symbol nenulový."_w1250,
                             kSpecificSymbol, 10);
                }
                if (!IsSymbolMod10(*specificSymbol)) {
                    AddError(Rule::B20, "Specifický symbol účtu nesplňuje podmínku na modulo 10."_w1250,
                             kSpecificSymbol, 10);
                }
            }
            const int nAgendaDigit = (*account)[5] - '0';
            const int nGroup = static_cast<int>(DigitsValue(account->substr(3, 2)));
            if (bCodes && !CheckAgendaGroupCode(nAgendaDigit, nGroup, nTurnoverCode)) {
                AddError(Rule::B21, "Je porušena vazba Agenda-Účtová skupina-Kód obratu."_w1250, kAccount, 10);
            }
        }
        if (IsOneOf(nAgenda, {1, 2, 7, 10}) && bCodes && !CheckTypeDistrictAgenda(nType == 11, *account)) {
            AddError(Rule::B22, "Je porušena vazba Typ transakce-Okres-Agenda."_w1250, kAccount, 10);
        }
        if (bCodes && nAgenda == 3 && nTurnoverCode != 65) {
            AddError(Rule::B23, "U přečíslovaného vkladového účtu je porušena vazba Agenda-Kód obratu."_w1250,
                     kAccount, 10);
        }
        if (bCodes && nAgenda == 4 && !IsRenumberedLemvoCode(nTurnoverCode)) {
            AddError(Rule::B24, "U přečíslovaného lemvového účtu je porušena vazba Agenda-Kód obratu."_w1250,
                     kAccount, 10);
        }
        if (nAgenda == 2 && specificSymbol && specificSymbol->substr(0, 3) != "000") {
            AddError(Rule::B25, "Specifický symbol u lemvového účtu musí začínat třemi nulami."_w1250,
                     kSpecificSymbol, 3);
        }
        if (IsOneOf(nAgenda, {1, 2, 3, 4}) && *prefix != "000000") {
            AddError(Rule::B26, "Předčíslí čísla účtu musí být pro lemvo a vklady nulové."_w1250, kPrefix, 6);
        }
    }

    if (nType != -1 && amount) RowTotals(RecapCategoryOf(*bankCode, nAgenda)).Add(nType, *amount);
}

RecapTotals& CDataChecker::RowTotals(RecapRow row) {
    switch (row) {
    case RecapRow::OtherBanks: return m_totOtherBanks;
    case RecapRow::Undetermined: return m_totUndetermined;
    case RecapRow::Deposits: return m_totDeposits;
    case RecapRow::Lemvo: return m_totLemvo;
    case RecapRow::CurrentAccounts: return m_totCurrentAccounts;
    case RecapRow::Loans: return m_totLoans;
    case RecapRow::Symbols: return m_totSymbols;
    case RecapRow::CardAccounts: return m_totCardAccounts;
    }
    return m_totUndetermined;
}

}  // namespace lorvik
