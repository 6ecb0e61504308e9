// The transaction record "BZ:", one payment (type 11) or collection (32):
//   1-3 tag, 4-5 type, 6-20 amount in hundredths, 21-26 date RRMMDD,
//   27-33 bank code of the client account, 34-39 its prefix, 40-49 its
//   number, 50-59 specific symbol, 60-63 constant symbol, 64 CR.
// At the home bank the account number tells the kind of account (its
// agenda), which binds the transaction type and turnover code.
// Columns in the code below are 0-based.
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Agendas as bits, for the rules that apply to several kinds of account.
constexpr std::uint32_t Agendas(std::initializer_list<int> agendas) {
    std::uint32_t bits = 0;
    for (int a : agendas) bits |= 1u << a;
    return bits;
}
constexpr std::uint32_t kSymbolAgendas = Agendas({1, 2, 10});        // deposit, lemvo and loan accounts
constexpr std::uint32_t kDistrictAgendas = Agendas({1, 2, 7, 10});
constexpr std::uint32_t kZeroPrefixAgendas = Agendas({1, 2, 3, 4});  // deposits and lemvo, renumbered too

bool HasAgenda(std::uint32_t agendas, int nAgenda) { return ((agendas >> nAgenda) & 1u) != 0; }

// The non-digits of a whole record at once: bit c is set when byte c of the
// 64 bytes is not one of the digits 0-9. Every field's digit test is then a
// look at its own bits.
std::uint64_t NonDigitBits(const char* p) {
#if defined(__SSE2__)
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    std::uint64_t digits = 0;
    for (int i = 0; i < 4; ++i) {
        // A digit less '0' is 0..9 as an unsigned byte; every other byte is more.
        const __m128i value = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), zero);
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(value, nine), value);
        digits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(isDigit))) << (16 * i);
    }
    return ~digits;
#else
    std::uint64_t bits = 0;
    for (int c = 0; c < kRecordLength; ++c) {
        bits |= static_cast<std::uint64_t>(!IsDigitByte(static_cast<unsigned char>(p[c]))) << c;
    }
    return bits;
#endif
}

// Column of the first non-digit of the field of nCount bytes from nColumn.
int FirstNonDigit(std::uint64_t nonDigits, int nColumn, int nCount) {
    const std::uint64_t field = nonDigits & (((1ull << nCount) - 1) << nColumn);
    return field == 0 ? kNoColumn : __builtin_ctzll(field);
}

bool Equals(const char* p, const char* text, std::size_t n) { return std::memcmp(p, text, n) == 0; }

}  // namespace

void CDataChecker::CheckTransaction() {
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
    if (!Equals(p, "BZ:", 3)) {
        AddError(Rule::B2, "Běžná věta nezačíná znaky BZ:"_w1250, 0, 3);
    }

    // Each field is looked at once: its non-digits in the record's mask, its
    // value from its own bytes.
    const std::uint64_t nonDigits = NonDigitBits(p);

    // Type, and the header's turnover code that goes with it (-1: absent).
    int nType = -1;
    int nTurnoverCode = -1;
    if (FirstNonDigit(nonDigits, kType, 2) == kNoColumn) nType = (p[kType] - '0') * 10 + (p[kType + 1] - '0');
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
    int nBad = FirstNonDigit(nonDigits, kAmount, 15);
    if (nBad != kNoColumn) {
        m_bTotalsValid = false;
        AddError(Rule::B5, "V částce se musí vyskytovat pouze čísla."_w1250, nBad, 1);
    } else {
        bAmount = true;
        llAmount = DigitsValue(std::string_view(p + kAmount, 15));
        if (nType != -1) m_totAll.Add(nType, llAmount);
    }

    const std::string_view date(p + kDate, 6);
    if (FirstNonDigit(nonDigits, kDate, 6) != kNoColumn || !IsValidDate(date, DateKind::YYMMDD)) {
        AddError(Rule::B6, "V položce 'Datum transakce' musí být datum ve tvaru RRMMDD."_w1250, kDate, 6);
    } else {
        // The same six bytes are overwritten in place record after record.
        if (m_strLastTransactionDate.size() == date.size()) {
            std::memcpy(m_strLastTransactionDate.data(), date.data(), date.size());
        } else {
            m_strLastTransactionDate = date;
        }
        if (m_strPeriod.size() == 4 && !Equals(m_strPeriod.data(), p + kDate, 4)) {
            AddError(Rule::B7,
                     std::string("Rok a měsíc v datumu transakce se musí shodovat s obdobím '"_w1250) +
                         m_strPeriod + std::string("' (RRMM) v úvodní větě."_w1250),
                     kDate, 4);
        }
    }

    nBad = FirstNonDigit(nonDigits, kBankCode, 7);
    const bool bBankCode = nBad == kNoColumn;
    if (!bBankCode) {
        AddError(Rule::B8, "V kódu banky se musí vyskytovat pouze čísla."_w1250, nBad, 1);
    }
    const bool bHomeBank = bBankCode && IsHomeBankCode(std::string_view(p + kBankCode, 7));

    const std::string_view prefix(p + kPrefix, 6);
    bool bPrefix = false;
    nBad = FirstNonDigit(nonDigits, kPrefix, 6);
    if (nBad != kNoColumn) {
        AddError(Rule::B9, "V předčíslí účtu klienta se musí vyskytovat pouze čísla."_w1250, nBad, 1);
    } else if (!IsPrefixMod11(prefix)) {
        AddError(Rule::B10, "Předčíslí účtu klienta nesplňuje podmínku na modulo 11."_w1250, kPrefix, 6);
    } else {
        bPrefix = true;
    }

    const std::string_view account(p + kAccount, 10);
    bool bAccount = false;
    nBad = FirstNonDigit(nonDigits, kAccount, 10);
    if (nBad != kNoColumn) {
        AddError(Rule::B11, "V čísle účtu klienta musí být pouze čísla."_w1250, nBad, 1);
    } else if (!IsAccountMod11(account)) {
        AddError(Rule::B12, "Číslo účtu klienta nesplňuje podmínku na modulo 11."_w1250, kAccount, 10);
    } else if (Equals(account.data(), "0000000000", 10)) {
        AddError(Rule::B13, "Číslo účtu klienta nesmí být nula."_w1250, kAccount, 10);
    } else {
        bAccount = true;
    }

    const std::string_view specificSymbol(p + kSpecificSymbol, 10);
    nBad = FirstNonDigit(nonDigits, kSpecificSymbol, 10);
    const bool bSpecificSymbol = nBad == kNoColumn;
    if (!bSpecificSymbol) {
        AddError(Rule::B14, "Ve specifickém symbolu musí být pouze čísla."_w1250, nBad, 1);
    }

    // A bank code with a non-digit is no home bank: only the general list of
    // forbidden symbols applies then.
    nBad = FirstNonDigit(nonDigits, kConstantSymbol, 4);
    if (nBad != kNoColumn) {
        AddError(Rule::B15, "V konstantním symbolu u čísla účtu klienta musí být pouze čísla."_w1250, nBad, 1);
    } else if (!IsConstantSymbolAllowedFor(static_cast<int>(DigitsValue(std::string_view(p + kConstantSymbol, 4))),
                                           bHomeBank)) {
        AddError(Rule::B16, "V transakci je nepovolený konstantní symbol."_w1250, kConstantSymbol, 4);
    }

    // Without a sound client account the record reaches the run's totals but
    // no row of the recapitulation, and the account rules do not apply.
    if (!bBankCode || !bPrefix || !bAccount) return;

    const int nAgenda = bHomeBank ? DeriveHomeAgenda(prefix, account) : 0;
    const bool bCodes = nType != -1 && nTurnoverCode != -1;
    if (bHomeBank) {
        if (nAgenda == 0) {
            AddError(Rule::B17, "Z čísla účtu nelze zjistit agendu."_w1250, kAccount, 10);
        }
        if (nType == 32 && !IsCollectionAgenda(nAgenda)) {
            AddError(Rule::B18, "Inkasa jsou povolena pouze pro lemvové a běžné účty."_w1250, kType, 2);
        }
        if (HasAgenda(kSymbolAgendas, nAgenda)) {
            if (bSpecificSymbol && !m_bSymbolExemption) {
                if (Equals(specificSymbol.data(), "0000000000", 10)) {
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
        if (HasAgenda(kDistrictAgendas, nAgenda) && bCodes && !CheckTypeDistrictAgenda(nType == 11, account)) {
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
        if (nAgenda == 2 && bSpecificSymbol && !Equals(specificSymbol.data(), "000", 3)) {
            AddError(Rule::B25, "Specifický symbol u lemvového účtu musí začínat třemi nulami."_w1250,
                     kSpecificSymbol, 3);
        }
        if (HasAgenda(kZeroPrefixAgendas, nAgenda) && !Equals(prefix.data(), "000000", 6)) {
            AddError(Rule::B26, "Předčíslí čísla účtu musí být pro lemvo a vklady nulové."_w1250, kPrefix, 6);
        }
    }

    if (nType != -1 && bAmount) {
        RowTotals(bHomeBank ? RecapRowOfHomeAgenda(nAgenda) : RecapRow::OtherBanks).Add(nType, llAmount);
    }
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
