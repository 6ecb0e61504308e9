// The transaction record "BZ:", one payment (type 11) or collection (32):
//   1-3 tag, 4-5 type, 6-20 amount in hundredths, 21-26 date RRMMDD,
//   27-33 bank code of the client account, 34-39 its prefix, 40-49 its
//   number, 50-59 specific symbol, 60-63 constant symbol, 64 CR.
// At the home bank the account number tells the kind of account (its
// agenda), which binds the transaction type and turnover code.
// Columns in the code below are 0-based.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "engine/Cp1250.h"
#include "engine/DataChecker.h"
#include "rules/AccountTables.h"
#include "rules/FieldChecks.h"
#include "input/JoinedStream.h"
#include "rules/SoundTransaction.h"

namespace lorvik {

namespace {

using namespace record;

// Column of the first non-digit of the field of nCount bytes from nColumn.
int FirstNonDigit(std::uint64_t nonDigits, int nColumn, int nCount) {
    const std::uint64_t field = nonDigits & (((1ull << nCount) - 1) << nColumn);
    return field == 0 ? kNoColumn : __builtin_ctzll(field);
}

}  // namespace

// What a sound record adds: totals and the last transaction date. Taken for
// nearly every record, so inline where it is used.
[[gnu::always_inline]] inline void CDataChecker::TakeSoundRecord(const char* p, const SoundRecord& sound) {
    m_totAll.Add(sound.nType, sound.llAmount);
    RowTotals(sound.row).Add(sound.nType, sound.llAmount);
    const std::string_view date(p + record::kDate, 6);
    if (m_strLastTransactionDate.size() == date.size()) {
        std::memcpy(m_strLastTransactionDate.data(), date.data(), date.size());
    } else {
        m_strLastTransactionDate = date;
    }
}

void CDataChecker::CheckTransaction() {
    // Nearly every record is sound: it is judged in one pass, and only a
    // record with something to report goes through the rules one by one.
    const char* p = m_strLine.data();
    if (HasUsualTransactionForm(p, m_strLine.size()) && TakeSoundTransaction(p)) return;
    CheckTransactionRuleByRule();
}

void CDataChecker::CheckTransactionRuleByRule() {
    const std::string_view line = m_strLine;
    const int nLength = static_cast<int>(line.size());

    if (nLength != kRecordLength || line[kRecordLength - 1] != '\r') {
        AddError(Rule::B1,
                 "Běžná věta musí mít přesně 63 znaků na jednom řádku. Např.\r\n"
                 "BZ:110000000000001000404070000100000001111111111800002101910138"_w1250,
                 0, nLength);
        return;
    }
    const char* p = line.data();
    if (!SameBytes<3>(p, "BZ:")) {
        AddError(Rule::B2, "Běžná věta nezačíná znaky BZ:"_w1250, 0, 3);
    }

    // Each field is looked at once: its non-digits in the record's mask, its
    // value from its own bytes. Nearly every record is digits from the type
    // to the constant symbol; for it the digit tests fall away.
    const std::uint64_t nonDigits = block::NonDigitBits(p, 4);
    if ((nonDigits & kFieldColumns) == 0) {
        CheckTransactionFields<true>(p, 0);
    } else {
        CheckTransactionFields<false>(p, nonDigits);
    }
}

// The header's values for the one-pass judgement, as they stand.
SoundRecordContext CDataChecker::SoundContext() const {
    SoundRecordContext header;
    header.nPaymentTurnoverCode = m_nPaymentTurnoverCode;
    header.nCollectionTurnoverCode = m_nCollectionTurnoverCode;
    header.bPeriod = m_strPeriod.size() == 4;
    if (header.bPeriod) std::memcpy(header.period, m_strPeriod.data(), 4);
    header.bSymbolExemption = m_bSymbolExemption;
    return header;
}

// A sound record reaches the totals and the last transaction date here; for
// any other nothing is changed, and the rules judge it one by one.
bool CDataChecker::TakeSoundTransaction(const char* p) {
    SoundRecord sound;
    if (!JudgeSoundTransaction(p, SoundContext(), sound)) return false;
    TakeSoundRecord(p, sound);
    return true;
}

template <bool kAllDigits>
void CDataChecker::CheckTransactionFields(const char* p, std::uint64_t nonDigits) {
    const auto firstNonDigit = [nonDigits]([[maybe_unused]] int nColumn, [[maybe_unused]] int nCount) {
        if constexpr (kAllDigits) {
            return kNoColumn;
        } else {
            return FirstNonDigit(nonDigits, nColumn, nCount);
        }
    };
    const AccountSums sums = ClientAccountSums(p + kPrefix);

    // Type, and the header's turnover code that goes with it (-1: absent).
    int nType = -1;
    int nTurnoverCode = -1;
    if (firstNonDigit(kType, 2) == kNoColumn) nType = (p[kType] - '0') * 10 + (p[kType + 1] - '0');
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

    bool bAmount = false;
    std::int64_t llAmount = 0;
    int nBad = firstNonDigit(kAmount, 15);
    if (nBad != kNoColumn) {
        m_bTotalsValid = false;
        AddError(Rule::B5, "V částce se musí vyskytovat pouze čísla."_w1250, nBad, 1);
    } else {
        bAmount = true;
        llAmount = DigitsValue(std::string_view(p + kAmount, 15));
        if (nType != -1) m_totAll.Add(nType, llAmount);
    }

    const std::string_view date(p + kDate, 6);
    if (firstNonDigit(kDate, 6) != kNoColumn || !IsValidDate(date, DateKind::YYMMDD)) {
        AddError(Rule::B6, "V položce 'Datum transakce' musí být datum ve tvaru RRMMDD."_w1250, kDate, 6);
    } else {
        // The same six bytes are overwritten in place record after record.
        if (m_strLastTransactionDate.size() == date.size()) {
            std::memcpy(m_strLastTransactionDate.data(), date.data(), date.size());
        } else {
            m_strLastTransactionDate = date;
        }
        if (m_strPeriod.size() == 4 && !SameBytes<4>(m_strPeriod.data(), p + kDate)) {
            AddError(Rule::B7,
                     std::string("Rok a měsíc v datumu transakce se musí shodovat s obdobím '"_w1250) +
                         m_strPeriod + std::string("' (RRMM) v úvodní větě."_w1250),
                     kDate, 4);
        }
    }

    nBad = firstNonDigit(kBankCode, 7);
    const bool bBankCode = nBad == kNoColumn;
    if (!bBankCode) {
        AddError(Rule::B8, "V kódu banky se musí vyskytovat pouze čísla."_w1250, nBad, 1);
    }
    const bool bHomeBank = bBankCode && IsHomeBankCode(std::string_view(p + kBankCode, 7));

    const std::string_view prefix(p + kPrefix, 6);
    bool bPrefix = false;
    nBad = firstNonDigit(kPrefix, 6);
    if (nBad != kNoColumn) {
        AddError(Rule::B9, "V předčíslí účtu klienta se musí vyskytovat pouze čísla."_w1250, nBad, 1);
    } else if (sums.nPrefix % 11 != 0) {
        AddError(Rule::B10, "Předčíslí účtu klienta nesplňuje podmínku na modulo 11."_w1250, kPrefix, 6);
    } else {
        bPrefix = true;
    }

    const std::string_view account(p + kAccount, 10);
    bool bAccount = false;
    nBad = firstNonDigit(kAccount, 10);
    if (nBad != kNoColumn) {
        AddError(Rule::B11, "V čísle účtu klienta musí být pouze čísla."_w1250, nBad, 1);
    } else if (sums.nAccount % 11 != 0) {
        AddError(Rule::B12, "Číslo účtu klienta nesplňuje podmínku na modulo 11."_w1250, kAccount, 10);
    } else if (SameBytes<10>(account.data(), "0000000000")) {
        AddError(Rule::B13, "Číslo účtu klienta nesmí být nula."_w1250, kAccount, 10);
    } else {
        bAccount = true;
    }

    const std::string_view specificSymbol(p + kSpecificSymbol, 10);
    nBad = firstNonDigit(kSpecificSymbol, 10);
    const bool bSpecificSymbol = nBad == kNoColumn;
    if (!bSpecificSymbol) {
        AddError(Rule::B14, "Ve specifickém symbolu musí být pouze čísla."_w1250, nBad, 1);
    }

    // A bank code with a non-digit is no home bank: only the general list of
    // forbidden symbols applies then.
    nBad = firstNonDigit(kConstantSymbol, 4);
    if (nBad != kNoColumn) {
        AddError(Rule::B15, "V konstantním symbolu u čísla účtu klienta musí být pouze čísla."_w1250, nBad, 1);
    } else if (!IsConstantSymbolAllowedFor(static_cast<int>(DigitsValue(std::string_view(p + kConstantSymbol, 4))),
                                           bHomeBank)) {
        AddError(Rule::B16, "V transakci je nepovolený konstantní symbol."_w1250, kConstantSymbol, 4);
    }

    // Without a sound client account the record reaches the run's totals but
    // no row of the recapitulation, and the account rules do not apply.
    if (!bBankCode || !bPrefix || !bAccount) return;

    // Kinds of account, banks and types follow each other in no order, so
    // the account rules work on flags computed without branches: the agenda
    // as one bit (none for another bank), and each rule's condition joined
    // with & into one test that is true only for a fault.
    const int nHomeAgenda = DeriveHomeAgenda(prefix, account);
    const int nAgenda = bHomeBank ? nHomeAgenda : 0;
    const std::uint32_t agenda = bHomeBank ? 1u << nAgenda : 0u;
    const bool bCodes = (nType != -1) & (nTurnoverCode != -1);

    if (agenda == 1u) {
        AddError(Rule::B17, "Z čísla účtu nelze zjistit agendu."_w1250, kAccount, 10);
    }
    if ((nType == 32) & ((agenda & ~kCollectionAgendas) != 0)) {
        AddError(Rule::B18, "Inkasa jsou povolena pouze pro lemvové a běžné účty."_w1250, kType, 2);
    }
    if ((agenda & kSymbolAgendas) != 0) {
        if (bSpecificSymbol && !m_bSymbolExemption) {
            if (SameBytes<10>(specificSymbol.data(), "0000000000")) {
                AddError(Rule::B19, "Pro uvedený účet klienta musí být specifický symbol nenulový."_w1250,
                         kSpecificSymbol, 10);
            }
            if (!IsSymbolMod10(specificSymbol)) {
                AddError(Rule::B20, "Specifický symbol účtu nesplňuje podmínku na modulo 10."_w1250,
                         kSpecificSymbol, 10);
            }
        }
        const int nAgendaDigit = account[5] - '0';
        const int nGroup = (account[3] - '0') * 10 + (account[4] - '0');
        if (bCodes && !CheckAgendaGroupCode(nAgendaDigit, nGroup, nTurnoverCode)) {
            AddError(Rule::B21, "Je porušena vazba Agenda-Účtová skupina-Kód obratu."_w1250, kAccount, 10);
        }
    }
    if (((agenda & kDistrictAgendas) != 0) & bCodes && !CheckTypeDistrictAgenda(nType == 11, account)) {
        AddError(Rule::B22, "Je porušena vazba Typ transakce-Okres-Agenda."_w1250, kAccount, 10);
    }
    if (bCodes & (agenda == 1u << 3) & (nTurnoverCode != 65)) {
        AddError(Rule::B23, "U přečíslovaného vkladového účtu je porušena vazba Agenda-Kód obratu."_w1250,
                 kAccount, 10);
    }
    if ((bCodes & (agenda == 1u << 4)) && !IsRenumberedLemvoCode(nTurnoverCode)) {
        AddError(Rule::B24, "U přečíslovaného lemvového účtu je porušena vazba Agenda-Kód obratu."_w1250,
                 kAccount, 10);
    }
    if ((agenda == 1u << 2) & bSpecificSymbol & !SameBytes<3>(specificSymbol.data(), "000")) {
        AddError(Rule::B25, "Specifický symbol u lemvového účtu musí začínat třemi nulami."_w1250,
                 kSpecificSymbol, 3);
    }
    if (((agenda & kZeroPrefixAgendas) != 0) & !SameBytes<6>(prefix.data(), "000000")) {
        AddError(Rule::B26, "Předčíslí čísla účtu musí být pro lemvo a vklady nulové."_w1250, kPrefix, 6);
    }

    if ((nType != -1) & bAmount) {
        RowTotals(bHomeBank ? RecapRowOfHomeAgenda(nAgenda) : RecapRow::OtherBanks).Add(nType, llAmount);
    }
}

RecapTotals& CDataChecker::RowTotals(RecapRow row) {
    // In the order of RecapRow; a table, since the rows of successive
    // records follow no pattern.
    static constexpr RecapTotals CDataChecker::*kRows[] = {
        &CDataChecker::m_totOtherBanks,      &CDataChecker::m_totUndetermined, &CDataChecker::m_totDeposits,
        &CDataChecker::m_totLemvo,           &CDataChecker::m_totCurrentAccounts, &CDataChecker::m_totLoans,
        &CDataChecker::m_totSymbols,         &CDataChecker::m_totCardAccounts,
    };
    static_assert(std::size(kRows) == kRecapRowCount);
    return this->*kRows[static_cast<std::size_t>(row)];
}

}  // namespace lorvik
