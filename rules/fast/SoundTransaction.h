// The usual transaction record judged in one pass: a record of 64 bytes
// with its tag and digits in every field, and every rule computed without a
// branch on the kind of account, the bank or the type, which change from
// record to record in no order; the results are joined and one test at the
// end decides. Only a record with nothing to report passes; any other is
// judged rule by rule, which names its faults.
//
// Held to rules::CheckTransaction by tests/rules/SoundTransactionTest.cpp
// and by the differential tests and fuzzers over whole files.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/ByteScans.h"
#include "base/Simd.h"
#include "rules/AccountTables.h"
#include "rules/FieldChecks.h"
#include "rules/RecordLayout.h"
#include "rules/Totals.h"
#include "rules/fast/SoundStretch.h"

namespace lorvik {

namespace record {

// The weighted digit sums of the client account's prefix (columns 34-39)
// and number (40-49), the sixteen bytes from p, for their modulo-11 tests.
// Only a sum whose field is all digits means anything.
struct AccountSums {
    int prefix;
    int account;
};

namespace scalar {
inline AccountSums ClientAccountSums(const char* p) {
    return {detail::WeightedSum(std::string_view(p, 6), detail::kPrefixWeights),
            detail::WeightedSum(std::string_view(p + 6, 10), detail::kAccountWeights)};
}
// The specific symbol's sum, from the record.
inline int SpecificSymbolSum(const char* recordPtr) {
    return detail::WeightedSum(std::string_view(recordPtr + kSpecificSymbol, 10), detail::kSymbolWeights);
}
}  // namespace scalar

#if LORVIK_SSE2
namespace sse2 {
inline AccountSums ClientAccountSums(const char* p) {
    const __m128i digits = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
    const __m128i zero = _mm_setzero_si128();
    // Sixteen-bit lanes, multiplied by their weights and added in pairs: the
    // prefix's six digits and the number's first two, then its other eight.
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), _mm_setr_epi16(10, 5, 8, 4, 2, 1, 6, 3));
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), _mm_setr_epi16(7, 9, 10, 5, 8, 4, 2, 1));
    // The prefix is the sum of the first three lanes of low; the number the
    // fourth with all of high. Lane sums by shuffles, without a trip
    // through memory.
    const __m128i highPairs = _mm_add_epi32(high, _mm_shuffle_epi32(high, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128i highSum = _mm_add_epi32(highPairs, _mm_shuffle_epi32(highPairs, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m128i lowPairs = _mm_add_epi32(low, _mm_shuffle_epi32(low, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128i lowSum = _mm_add_epi32(lowPairs, _mm_shuffle_epi32(lowPairs, _MM_SHUFFLE(2, 3, 0, 1)));
    const int fourth = _mm_cvtsi128_si32(_mm_shuffle_epi32(low, _MM_SHUFFLE(3, 3, 3, 3)));
    return {_mm_cvtsi128_si32(lowSum) - fourth, fourth + _mm_cvtsi128_si32(highSum)};
}
// From the sixteen bytes that end with the record's CR; bytes outside the
// symbol have weight 0, whatever they hold.
inline int SpecificSymbolSum(const char* recordPtr) {
    const char* p = recordPtr + kSpecificSymbol - 1;
    const __m128i digits = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), _mm_setr_epi16(0, 1, 3, 7, 1, 3, 7, 1));
    const __m128i high = _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), _mm_setr_epi16(3, 7, 1, 0, 0, 0, 0, 0));
    const __m128i pairs = _mm_add_epi32(low, high);
    const __m128i halves = _mm_add_epi32(pairs, _mm_shuffle_epi32(pairs, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128i sum = _mm_add_epi32(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(sum);
}
}  // namespace sse2
#endif

// The forms in use: ClientAccountSums(p), the weighted digit sums of the
// client account's prefix (columns 34-39) and number (40-49) from the
// sixteen bytes at p, for their modulo-11 tests; SpecificSymbolSum(record),
// that of the specific symbol (columns 50-59) for its modulo-10 test. Only
// a sum whose field is all digits means anything.
namespace active = LORVIK_KERNELS;
using active::ClientAccountSums;
using active::SpecificSymbolSum;

// Columns 4 to 63, the fields between the tag and the CR.
constexpr std::uint64_t kFieldColumns = ((1ull << 60) - 1) << kType;

}  // namespace record

// What a sound record adds to the totals.
struct SoundRecord {
    int type;
    std::int64_t amount;
    RecapRow row;
};

// True for 64 bytes with the tag, the CR and digits in every field.
inline bool HasUsualTransactionForm(const char* p, std::size_t lengthInBytes) {
    return lengthInBytes == static_cast<std::size_t>(record::kRecordLength) && p[record::kRecordLength - 1] == '\r' &&
           SameBytes<3>(p, "BZ:") && (scan::NonDigitBits(p, 4) & record::kFieldColumns) == 0;
}

// What the header's values decide of every record's judgement, worked out
// once for a stretch: by the record's type (index 1 for a payment, 0 for a
// collection), whether the type is sound at all, its turnover code, and
// which agendas (as bits, bit 0 for the undetermined home-bank account)
// are a fault outright or need one of the tests that look further.
struct SoundRecordRules {
    SoundRecordContext header;
    bool typeSound[2];
    int turnoverCode[2];
    std::uint32_t faultAgendas[2];     // a fault whatever the record holds
    std::uint32_t groupAgendas[2];     // agenda digit, group and turnover code
    std::uint32_t districtAgendas[2];  // type, district and agenda digit
    std::uint32_t symbolAgendas;       // the specific symbol's check digit

    explicit SoundRecordRules(const SoundRecordContext& context) : header(context) {
        for (int payment = 0; payment < 2; ++payment) {
            const int code = payment ? header.paymentTurnoverCode : header.collectionTurnoverCode;
            const bool codes = code != -1;
            typeSound[payment] = code != 0;
            turnoverCode[payment] = code;
            faultAgendas[payment] = 1u |                                                     // no agenda
                                    (payment ? 0u : ~kCollectionAgendas) |                   // collection refused
                                    (codes && code != 65 ? 1u << 3 : 0u) |                   // renumbered deposit
                                    (codes && !IsRenumberedLemvoCode(code) ? 1u << 4 : 0u);  // renumbered lemvo
            groupAgendas[payment] = codes ? kSymbolAgendas : 0u;
            districtAgendas[payment] = codes ? kDistrictAgendas : 0u;
        }
        symbolAgendas = header.symbolExemption ? 0u : kSymbolAgendas;
    }
};

// For a record of the usual form: true, with what it adds, when no rule has
// anything to say about it. Inlined into the stretch judge's loop, where the
// call itself would cost a tenth of the judgement. sums and symbolSum: the
// record's weighted sums (record::ClientAccountSums, SpecificSymbolSum) by
// the kernel level in use.
[[gnu::always_inline]] inline bool JudgeSoundTransactionBy(const char* p, const SoundRecordRules& rules,
                                                           record::AccountSums sums, int symbolSum,
                                                           SoundRecord& sound) {
    using namespace record;
    const int type = (p[kType] - '0') * 10 + (p[kType + 1] - '0');
    const bool payment = type == 11;
    const int turnoverCode = rules.turnoverCode[payment];
    const SoundRecordContext& header = rules.header;

    const std::string_view date(p + kDate, 6);
    const bool hasPeriod = !header.hasPeriod || SameBytes<4>(header.period, p + kDate);

    const char* prefix = p + kPrefix;
    const std::string_view account(p + kAccount, 10);
    const char* specificSymbol = p + kSpecificSymbol;
    const bool homeBank = SameBytes<7>(p + kBankCode, kHomeBankCode.data());
    const int constantSymbol = (p[kConstantSymbol] - '0') * 1000 + (p[kConstantSymbol + 1] - '0') * 100 +
                               (p[kConstantSymbol + 2] - '0') * 10 + (p[kConstantSymbol + 3] - '0');

    const bool fieldsSound = ((type == 32) | payment) & rules.typeSound[payment] & hasPeriod & (sums.prefix % 11 == 0) &
                             (sums.account % 11 == 0) & !SameBytes<10>(account.data(), "0000000000") &
                             IsConstantSymbolAllowedFor(constantSymbol, homeBank);

    // Agenda 0 and no agenda bit for another bank, without a branch.
    const int agendaNumber = DeriveHomeAgenda(std::string_view(prefix, 6), account) & -static_cast<int>(homeBank);
    const std::uint32_t agenda = (1u << agendaNumber) & -static_cast<std::uint32_t>(homeBank);
    const bool badSymbol = SameBytes<10>(specificSymbol, "0000000000") | (symbolSum % 10 != 0);
    const int agendaDigit = account[5] - '0';
    const int group = (account[3] - '0') * 10 + (account[4] - '0');

    const bool accountFault =
        ((agenda & rules.faultAgendas[payment]) != 0) | (((agenda & rules.symbolAgendas) != 0) & badSymbol) |
        (((agenda & rules.groupAgendas[payment]) != 0) & !CheckAgendaGroupCode(agendaDigit, group, turnoverCode)) |
        (((agenda & rules.districtAgendas[payment]) != 0) & !CheckTypeDistrictAgenda(payment, account)) |
        ((agenda == 1u << 2) & !SameBytes<3>(specificSymbol, "000")) |             // lemvo symbol
        (((agenda & kZeroPrefixAgendas) != 0) & !SameBytes<6>(prefix, "000000"));  // prefix of deposits, lemvo

    if (!fieldsSound || accountFault || !IsValidDate(date, DateKind::YYMMDD)) return false;
    sound = {type, WideDigitsValue(p + kAmount, 15), RecapRowOf(homeBank, agendaNumber)};
    return true;
}

// The same with the build's sums, for a record at a time.
[[gnu::always_inline]] inline bool JudgeSoundTransaction(const char* p, const SoundRecordRules& rules,
                                                         SoundRecord& sound) {
    return JudgeSoundTransactionBy(p, rules, record::ClientAccountSums(p + record::kPrefix),
                                   record::SpecificSymbolSum(p), sound);
}

inline bool JudgeSoundTransaction(const char* p, const SoundRecordContext& header, SoundRecord& sound) {
    return JudgeSoundTransaction(p, SoundRecordRules(header), sound);
}

}  // namespace lorvik
