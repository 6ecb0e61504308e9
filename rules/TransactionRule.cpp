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

// The weighted digit sums of the client account's prefix (columns 34-39)
// and number (40-49), the sixteen bytes from p, for their modulo-11 tests.
// Only a sum whose field is all digits means anything.
struct AccountSums {
    int nPrefix;
    int nAccount;
};

AccountSums ClientAccountSums(const char* p) {
#if defined(__SSE2__)
    const __m128i digits = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
    const __m128i zero = _mm_setzero_si128();
    // Sixteen-bit lanes, multiplied by their weights and added in pairs: the
    // prefix's six digits and the number's first two, then its other eight.
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), _mm_setr_epi16(10, 5, 8, 4, 2, 1, 6, 3));
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), _mm_setr_epi16(7, 9, 10, 5, 8, 4, 2, 1));
    alignas(16) std::int32_t lowSums[4];
    alignas(16) std::int32_t highSums[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lowSums), low);
    _mm_store_si128(reinterpret_cast<__m128i*>(highSums), high);
    return {lowSums[0] + lowSums[1] + lowSums[2],
            lowSums[3] + highSums[0] + highSums[1] + highSums[2] + highSums[3]};
#else
    return {detail::WeightedSum(std::string_view(p, 6), detail::kPrefixWeights),
            detail::WeightedSum(std::string_view(p + 6, 10), detail::kAccountWeights)};
#endif
}

// The weighted digit sum of the specific symbol (columns 50-59) for its
// modulo-10 test, from the sixteen bytes that end with the record's CR;
// only a symbol of digits gives a sum that means anything.
int SpecificSymbolSum(const char* pRecord) {
#if defined(__SSE2__)
    const char* p = pRecord + kSpecificSymbol - 1;
    const __m128i digits = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
    const __m128i zero = _mm_setzero_si128();
    // Bytes outside the symbol have weight 0, whatever they hold.
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), _mm_setr_epi16(0, 1, 3, 7, 1, 3, 7, 1));
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), _mm_setr_epi16(3, 7, 1, 0, 0, 0, 0, 0));
    const __m128i pairs = _mm_add_epi32(low, high);
    const __m128i halves = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128i sum = _mm_add_epi32(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sum);
#else
    return detail::WeightedSum(std::string_view(pRecord + kSpecificSymbol, 10), detail::kSymbolWeights);
#endif
}

// Columns 4 to 63, the fields between the tag and the CR.
constexpr std::uint64_t kFieldColumns = ((1ull << 60) - 1) << kType;

// Column of the first non-digit of the field of nCount bytes from nColumn.
int FirstNonDigit(std::uint64_t nonDigits, int nColumn, int nCount) {
    const std::uint64_t field = nonDigits & (((1ull << nCount) - 1) << nColumn);
    return field == 0 ? kNoColumn : __builtin_ctzll(field);
}

}  // namespace

void CDataChecker::CheckTransaction() {
    // Nearly every record is sound: it is judged in one pass, and only a
    // record with something to report goes through the rules one by one.
    const char* p = m_strLine.data();
    if (m_strLine.size() == kRecordLength && p[kRecordLength - 1] == '\r' && SameBytes<3>(p, "BZ:") &&
        (block::NonDigitBits(p, 4) & kFieldColumns) == 0 && TakeSoundTransaction(p)) {
        return;
    }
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

// A record of 64 bytes with its tag and digits in every field, judged with
// every rule in one pass. The kind of account, the bank and the type change
// from record to record in no order, so each rule's condition is computed
// without a branch and the results are joined: one test at the end decides.
// A sound record reaches the totals and the last transaction date here; for
// any other nothing is changed, and the rules judge it one by one.
bool CDataChecker::TakeSoundTransaction(const char* p) {
    const int nType = (p[kType] - '0') * 10 + (p[kType + 1] - '0');
    const bool bPayment = nType == 11;
    const int nTurnoverCode = bPayment ? m_nPaymentTurnoverCode : m_nCollectionTurnoverCode;
    const bool bCodes = nTurnoverCode != -1;

    const std::string_view date(p + kDate, 6);
    const bool bPeriod = m_strPeriod.size() != 4 || SameBytes<4>(m_strPeriod.data(), p + kDate);

    const AccountSums sums = ClientAccountSums(p + kPrefix);
    const char* prefix = p + kPrefix;
    const std::string_view account(p + kAccount, 10);
    const char* specificSymbol = p + kSpecificSymbol;
    const bool bHomeBank = SameBytes<7>(p + kBankCode, kHomeBankCode.data());
    const int nConstantSymbol = static_cast<int>(DigitsValue(std::string_view(p + kConstantSymbol, 4)));

    const bool bFieldsSound = ((nType == 32) | bPayment) & (nTurnoverCode != 0) & bPeriod &
                              (sums.nPrefix % 11 == 0) & (sums.nAccount % 11 == 0) &
                              !SameBytes<10>(account.data(), "0000000000") &
                              IsConstantSymbolAllowedFor(nConstantSymbol, bHomeBank);

    // Agenda 0 and no agenda bit for another bank, without a branch.
    const int nAgenda = DeriveHomeAgenda(std::string_view(prefix, 6), account) & -static_cast<int>(bHomeBank);
    const std::uint32_t agenda = (1u << nAgenda) & -static_cast<std::uint32_t>(bHomeBank);
    const bool bSymbolAgenda = (agenda & kSymbolAgendas) != 0;
    const bool bBadSymbol = SameBytes<10>(specificSymbol, "0000000000") | (SpecificSymbolSum(p) % 10 != 0);
    const int nAgendaDigit = account[5] - '0';
    const int nGroup = (account[3] - '0') * 10 + (account[4] - '0');

    const bool bAccountFault =
        (agenda == 1u) |                                                              // no agenda
        ((nType == 32) & ((agenda & ~kCollectionAgendas) != 0)) |                     // collection refused
        (bSymbolAgenda & !m_bSymbolExemption & bBadSymbol) |                          // specific symbol
        (bSymbolAgenda & bCodes & !CheckAgendaGroupCode(nAgendaDigit, nGroup, nTurnoverCode)) |
        (((agenda & kDistrictAgendas) != 0) & bCodes & !CheckTypeDistrictAgenda(bPayment, account)) |
        (bCodes & (agenda == 1u << 3) & (nTurnoverCode != 65)) |                      // renumbered deposit
        (bCodes & (agenda == 1u << 4) & !IsRenumberedLemvoCode(nTurnoverCode)) |      // renumbered lemvo
        ((agenda == 1u << 2) & !SameBytes<3>(specificSymbol, "000")) |                // lemvo symbol
        (((agenda & kZeroPrefixAgendas) != 0) & !SameBytes<6>(prefix, "000000"));    // prefix of deposits, lemvo

    if (!bFieldsSound || bAccountFault || !IsValidDate(date, DateKind::YYMMDD)) return false;

    const std::int64_t llAmount = DigitsValue(std::string_view(p + kAmount, 15));
    m_totAll.Add(nType, llAmount);
    RowTotals(RecapRowOf(bHomeBank, nAgenda)).Add(nType, llAmount);
    if (m_strLastTransactionDate.size() == date.size()) {
        std::memcpy(m_strLastTransactionDate.data(), date.data(), date.size());
    } else {
        m_strLastTransactionDate = date;
    }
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
    static_assert(std::size(kRows) == static_cast<std::size_t>(RecapRow::CardAccounts) + 1);
    return this->*kRows[static_cast<std::size_t>(row)];
}

}  // namespace lorvik
