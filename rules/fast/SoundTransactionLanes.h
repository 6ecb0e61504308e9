// Eight transaction records judged side by side: each rule of the one-pass
// judgement (rules/fast/SoundTransaction.h) computed once for eight records,
// one record in each 32-bit lane of AVX2 vectors, instead of eight times.
// The records' 64 bytes are loaded and turned so that each vector holds the
// same four columns of all eight records; digits become numbers by
// multiply-adds, the tables are looked up by gathers (simd::Gather, which
// keeps every index inside its table), and every test is a lane mask. Only
// a record with nothing to report is sound; any other is judged again on
// its own, rule by rule, which names its faults.
//
// Held to JudgeSoundTransaction by tests/rules/SoundTransactionTest.cpp and,
// through the stretch judge, by the tests and fuzzers over whole files.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/Simd.h"
#include "rules/AccountTables.h"
#include "rules/FieldChecks.h"
#include "rules/RecordLayout.h"
#include "rules/fast/SoundTransaction.h"

namespace lorvik {

namespace lanes {

// A lane holds four columns of a record, the first in its low byte; the
// windows used start at a multiple of four (and column 3, the type).
inline constexpr int kWindow = 4;

// The byte weights of a weighted digit sum within the window from column
// windowNumber, for the field from column field: 0 outside the field.
template <std::size_t N>
constexpr std::int32_t WindowWeights(const std::array<int, N>& weights, int field, int windowNumber) {
    std::uint32_t word = 0;
    for (int j = 0; j < kWindow; ++j) {
        const int i = windowNumber + j - field;
        const int weight = i >= 0 && i < static_cast<int>(N) ? weights[static_cast<std::size_t>(i)] : 0;
        word |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(weight)) << (8 * j);
    }
    return static_cast<std::int32_t>(word);
}

// The bytes of text placed at column at that fall into the window from
// windowNumber, and the mask of their places.
struct WindowBytes {
    std::int32_t word;
    std::int32_t mask;
};
constexpr WindowBytes BytesInWindow(std::string_view text, int at, int windowNumber) {
    std::uint32_t word = 0;
    std::uint32_t mask = 0;
    for (int j = 0; j < kWindow; ++j) {
        const int i = windowNumber + j - at;
        if (i < 0 || i >= static_cast<int>(text.size())) continue;
        word |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[static_cast<std::size_t>(i)])) << (8 * j);
        mask |= 0xFFu << (8 * j);
    }
    return {static_cast<std::int32_t>(word), static_cast<std::int32_t>(mask)};
}

// The account tables widened to 32 bits, for gathers.
inline constexpr std::array<std::int32_t, 1000> kAgendaOfDigits = [] {
    std::array<std::int32_t, 1000> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = detail::kAgendaOfDigits[i];
    return table;
}();
inline constexpr std::array<std::int32_t, 1000> kGroupRelation = [] {
    std::array<std::int32_t, 1000> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = detail::kGroupRelation[i];
    return table;
}();
// By payment (second hundred) or collection (first), then district.
inline constexpr std::array<std::int32_t, 200> kDistrictDigits = [] {
    std::array<std::int32_t, 200> table{};
    for (std::size_t i = 0; i < 100; ++i) {
        table[i] = detail::kDistricts[0][i];
        table[100 + i] = detail::kDistricts[1][i];
    }
    return table;
}();
#if LORVIK_AVX2
// The tables the lanes gather from. The judgement takes them as values, so
// that a test can put copies of them against an inaccessible page.
struct GatherTables {
    simd::GatherTable agendaOfDigits{kAgendaOfDigits.data(), static_cast<std::int32_t>(kAgendaOfDigits.size()),
                                     "agenda of digits"};
    simd::GatherTable groupRelation{kGroupRelation.data(), static_cast<std::int32_t>(kGroupRelation.size()),
                                    "group relation"};
    simd::GatherTable districtDigits{kDistrictDigits.data(), static_cast<std::int32_t>(kDistrictDigits.size()),
                                     "district digits"};
};
#endif

// The row of the recapitulation by the agenda + 1 of a home-bank account,
// and 0 for another bank's.
inline constexpr std::array<std::int8_t, 16> kRowByAgenda = [] {
    static_assert(static_cast<int>(RecapRow::OtherBanks) == 0 && detail::kRowOfAgenda.size() < 16);
    std::array<std::int8_t, 16> rows{};
    for (std::size_t a = 0; a < detail::kRowOfAgenda.size(); ++a)
        rows[a + 1] = static_cast<std::int8_t>(detail::kRowOfAgenda[a]);
    return rows;
}();
// The days of each month, by month 0 to 15 (0 and 13 to 15 have none).
inline constexpr std::array<std::int8_t, 16> kDaysPerMonth = [] {
    std::array<std::int8_t, 16> days{};
    for (std::size_t m = 0; m < detail::kDaysPerMonth.size(); ++m)
        days[m] = static_cast<std::int8_t>(detail::kDaysPerMonth[m]);
    return days;
}();

// x / 11 and x / 10 as (x * k) >> 16, which is exact for every weighted sum
// of these fields (at most 9 times the sum of the weights).
inline constexpr int kDivideBy11 = 5958;
inline constexpr int kDivideBy10 = 6554;
constexpr bool QuotientsExactUpTo(int most) {
    for (int x = 0; x <= most; ++x) {
        if ((x * kDivideBy11) >> 16 != x / 11 || (x * kDivideBy10) >> 16 != x / 10) return false;
    }
    return true;
}
static_assert(QuotientsExactUpTo(9 * 10 * 10));

// What the header's values decide, for the lanes: by the record's type,
// index 1 for a payment and 0 for a collection, as in SoundRecordRules.
struct LaneRules {
    std::int32_t typeSound[2];  // all ones or zero
    std::int32_t faultAgendas[2];
    std::int32_t groupAgendas[2];
    std::int32_t districtAgendas[2];
    std::int32_t twoDigitCode[2];  // the turnover code has two digits: all ones or zero
    std::int32_t code65[2];        // it is 65
    std::int32_t lemvoCode[2];     // it is a renumbered lemvo code
    std::int32_t symbolAgendas;
    std::int32_t period;    // the four bytes RRMM, or 0 with noPeriod
    std::int32_t noPeriod;  // all ones when the header has no valid period
#if LORVIK_AVX2
    GatherTables tables;
#endif

    explicit LaneRules(const SoundRecordRules& rules) {
        const auto all = [](bool b) { return b ? -1 : 0; };
        for (int b = 0; b < 2; ++b) {
            const int code = rules.turnoverCode[b];
            typeSound[b] = all(rules.typeSound[b]);
            faultAgendas[b] = static_cast<std::int32_t>(rules.faultAgendas[b]);
            groupAgendas[b] = static_cast<std::int32_t>(rules.groupAgendas[b]);
            districtAgendas[b] = static_cast<std::int32_t>(rules.districtAgendas[b]);
            twoDigitCode[b] = all(detail::IsTwoDigitCode(code));
            code65[b] = all(code == 65);
            lemvoCode[b] =
                all(detail::IsTwoDigitCode(code) && detail::kRenumberedLemvoCodes[static_cast<std::size_t>(code)]);
        }
        symbolAgendas = static_cast<std::int32_t>(rules.symbolAgendas);
        period = 0;
        noPeriod = all(!rules.header.hasPeriod);
        if (rules.header.hasPeriod) period = BytesInWindow(std::string_view(rules.header.period, 4), 0, 0).word;
    }
};

// The eight records' judgement: bit i of soundCount set for a sound record in
// lane i, with that record's row of the recapitulation and its amount.
struct EightJudged {
    unsigned soundCount;
    // The row (a RecapRow) twice, plus 1 for a payment (type 11): where the
    // stretch adds the record.
    alignas(32) std::int32_t rowAndType[8];
    // The amount, columns 5-19.
    alignas(32) std::int64_t amount[8];

    RecapRow Row(int i) const { return static_cast<RecapRow>(rowAndType[static_cast<std::size_t>(i)] >> 1); }
    bool IsPayment(int i) const { return (rowAndType[static_cast<std::size_t>(i)] & 1) != 0; }
    std::int64_t Amount(int i) const { return amount[static_cast<std::size_t>(i)]; }
};

}  // namespace lanes

#if LORVIK_AVX2
LORVIK_AVX2_BEGIN
namespace lanes::avx2 {

namespace ops {

inline __m256i Splat(std::int32_t n) { return simd::Kept(_mm256_set1_epi32(n)); }
// Per lane: a where payment is set, b elsewhere.
inline __m256i ByType(__m256i payment, const std::int32_t (&values)[2]) {
    return _mm256_blendv_epi8(Splat(values[0]), Splat(values[1]), payment);
}
inline __m256i IsZero(__m256i v) { return _mm256_cmpeq_epi32(v, _mm256_setzero_si256()); }
inline __m256i Not(__m256i mask) { return _mm256_xor_si256(mask, _mm256_set1_epi32(-1)); }
inline __m256i AnyOf(__m256i bits, __m256i set) { return Not(IsZero(_mm256_and_si256(bits, set))); }
// 0-9 from each digit's byte.
inline __m256i Digits(__m256i window) { return _mm256_sub_epi8(window, simd::Kept(_mm256_set1_epi8('0'))); }
// The two-digit numbers of a window's columns 0-1 (low half of the lane)
// and 2-3 (high half), from its digits.
inline __m256i Pairs(__m256i digits) { return _mm256_maddubs_epi16(digits, Splat(0x010A010A)); }
inline __m256i LowHalf(__m256i v) { return _mm256_and_si256(v, Splat(0xFFFF)); }
inline __m256i HighHalf(__m256i v) { return _mm256_srli_epi32(v, 16); }
inline __m256i Byte(__m256i v, int byte) { return _mm256_and_si256(_mm256_srli_epi32(v, 8 * byte), Splat(0xFF)); }
// x % d == 0 for the small sums, by the quotient's multiplier.
inline __m256i Divisible(__m256i x, int multiplier, int divisor) {
    const __m256i quotient = _mm256_mulhi_epu16(x, Splat(multiplier));
    return IsZero(_mm256_sub_epi32(x, _mm256_mullo_epi16(quotient, Splat(divisor))));
}

// The records' sixteen windows of four columns, by column / 4, and their
// digits (each byte less '0').
struct Windows {
    __m256i raw[16];
    __m256i digits[16];
};

// True in the lanes whose record holds text at column at.
inline __m256i Holds(const Windows& w, std::string_view text, int at) {
    __m256i same = _mm256_set1_epi32(-1);
    for (int k = at / kWindow; k * kWindow < at + static_cast<int>(text.size()); ++k) {
        const WindowBytes bytes = BytesInWindow(text, at, k * kWindow);
        same = _mm256_and_si256(same,
                                _mm256_cmpeq_epi32(_mm256_and_si256(w.raw[k], Splat(bytes.mask)), Splat(bytes.word)));
    }
    return same;
}

// The weighted digit sum of the field at field in each lane.
template <std::size_t N>
inline __m256i WeightedSum(const Windows& w, const std::array<int, N>& weights, int field) {
    __m256i pairs = _mm256_setzero_si256();
    for (int k = field / kWindow; k * kWindow < field + static_cast<int>(N); ++k) {
        pairs = _mm256_add_epi16(pairs,
                                 _mm256_maddubs_epi16(w.digits[k], Splat(WindowWeights(weights, field, k * kWindow))));
    }
    return _mm256_madd_epi16(pairs, Splat(0x00010001));
}

// Eight rows of eight 32-bit values turned into eight columns: row i's
// value k goes to lane i of vector k.
inline void Transpose(__m256i (&v)[8]) {
    __m256i pairs[8];
    for (int i = 0; i < 8; i += 2) {
        pairs[i] = _mm256_unpacklo_epi32(v[i], v[i + 1]);
        pairs[i + 1] = _mm256_unpackhi_epi32(v[i], v[i + 1]);
    }
    __m256i quads[8];
    for (int i = 0; i < 8; i += 4) {
        quads[i] = _mm256_unpacklo_epi64(pairs[i], pairs[i + 2]);
        quads[i + 1] = _mm256_unpackhi_epi64(pairs[i], pairs[i + 2]);
        quads[i + 2] = _mm256_unpacklo_epi64(pairs[i + 1], pairs[i + 3]);
        quads[i + 3] = _mm256_unpackhi_epi64(pairs[i + 1], pairs[i + 3]);
    }
    for (int k = 0; k < 4; ++k) {
        v[k] = _mm256_permute2x128_si256(quads[k], quads[k + 4], 0x20);
        v[k + 4] = _mm256_permute2x128_si256(quads[k], quads[k + 4], 0x31);
    }
}

}  // namespace ops

// The eight records whose first columns are at base + at[i], each with its
// 64 columns readable. A record is sound only in the usual form: its tag,
// digits in every field and its CR in column 64.
[[gnu::always_inline]] inline void JudgeEightTransactions(const char* base, const std::int32_t (&at)[8],
                                                          const LaneRules& rules, EightJudged& judged) {
    using namespace ops;
    using namespace record;
    // Each record's two halves loaded, and turned so that each window of
    // four columns holds that window of all eight records.
    Windows w;
    for (int half = 0; half < 2; ++half) {
        __m256i rows[8];
        for (int i = 0; i < 8; ++i) {
            rows[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + at[i] + 32 * half));
        }
        Transpose(rows);
        for (int k = 0; k < 8; ++k) {
            w.raw[8 * half + k] = rows[k];
            w.digits[8 * half + k] = Digits(rows[k]);
        }
    }

    // The usual form: the tag, digits in every field (columns 3 to 62), the
    // CR in column 63. A digit less '0' is 0 to 9 as an unsigned byte, so
    // the largest of a lane's bytes in the fields, byte by byte over the
    // windows, is at most 9 in each of its four places; the tag's bytes and
    // the CR's are left out.
    static_assert(kType == 3 && kRecordLength == 16 * kWindow);
    constexpr int kLastWindow = kRecordLength / kWindow - 1;
    __m256i most = _mm256_max_epu8(_mm256_and_si256(w.digits[0], Splat(static_cast<std::int32_t>(0xFF000000u))),
                                   _mm256_and_si256(w.digits[kLastWindow], Splat(0x00FFFFFF)));
    for (int k = 1; k < kLastWindow; ++k) most = _mm256_max_epu8(most, w.digits[k]);
    const __m256i usualForm = _mm256_and_si256(_mm256_and_si256(Holds(w, "BZ:", 0), Holds(w, "\r", kRecordLength - 1)),
                                               IsZero(_mm256_subs_epu8(most, Splat(0x09090909))));

    // The type, 11 or 32 (columns 3 and 4, the last byte of one window and
    // the first of the next), and what the header allows of it.
    const __m256i typeDigits = _mm256_or_si256(_mm256_srli_epi32(w.digits[0], 24), _mm256_slli_epi32(w.digits[1], 8));
    const __m256i type = LowHalf(Pairs(typeDigits));
    const __m256i payment = _mm256_cmpeq_epi32(type, Splat(11));
    const __m256i typeSound = _mm256_and_si256(_mm256_or_si256(payment, _mm256_cmpeq_epi32(type, Splat(32))),
                                               ByType(payment, rules.typeSound));

    // The date RRMMDD: its period, a month 1-12 and a day of that month.
    static_assert(kDate % kWindow == 0);
    const __m256i yearMonth = Pairs(w.digits[kDate / kWindow]);
    const __m256i month = HighHalf(yearMonth);
    const __m256i day = LowHalf(Pairs(w.digits[kDate / kWindow + 1]));
    const __m256i inPeriod =
        _mm256_or_si256(_mm256_cmpeq_epi32(w.raw[kDate / kWindow], Splat(rules.period)), Splat(rules.noPeriod));
    const __m256i leapDay =
        _mm256_and_si256(_mm256_cmpeq_epi32(month, Splat(2)), IsZero(_mm256_and_si256(LowHalf(yearMonth), Splat(3))));
    const __m256i monthDays = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kDaysPerMonth.data()))), month);
    const __m256i daysInMonth = _mm256_sub_epi32(monthDays, leapDay);
    const __m256i dateValid = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpgt_epi32(month, _mm256_setzero_si256()), _mm256_cmpgt_epi32(Splat(13), month)),
        _mm256_and_si256(_mm256_cmpgt_epi32(day, _mm256_setzero_si256()),
                         _mm256_cmpgt_epi32(_mm256_add_epi32(daysInMonth, Splat(1)), day)));

    // The client account: its bank, its check digits, its constant symbol.
    const __m256i homeBank = Holds(w, kHomeBankCode, kBankCode);
    const __m256i prefixSum = WeightedSum(w, lorvik::detail::kPrefixWeights, kPrefix);
    const __m256i accountSum = WeightedSum(w, lorvik::detail::kAccountWeights, kAccount);
    const __m256i symbolSum = WeightedSum(w, lorvik::detail::kSymbolWeights, kSpecificSymbol);

    // The constant symbol, columns 59-62: the last of one window, the first
    // three of the next.
    static_assert(kConstantSymbol % kWindow == kWindow - 1);
    const int symbolWindow = kConstantSymbol / kWindow;
    const __m256i constantDigits = _mm256_or_si256(_mm256_srli_epi32(w.digits[symbolWindow], 24),
                                                   _mm256_slli_epi32(w.digits[symbolWindow + 1], 8));
    const __m256i constantSymbol = _mm256_madd_epi16(Pairs(constantDigits), Splat(0x00010064));
    __m256i bannedEverywhere = _mm256_setzero_si256();
    for (const int banned : lorvik::detail::kForbiddenEverywhere)
        bannedEverywhere = _mm256_or_si256(bannedEverywhere, _mm256_cmpeq_epi32(constantSymbol, Splat(banned)));
    __m256i bannedAtHome = _mm256_setzero_si256();
    for (const int banned : lorvik::detail::kForbiddenAtHomeBank)
        bannedAtHome = _mm256_or_si256(bannedAtHome, _mm256_cmpeq_epi32(constantSymbol, Splat(banned)));
    const __m256i symbolBanned = _mm256_or_si256(bannedEverywhere, _mm256_and_si256(bannedAtHome, homeBank));

    const __m256i fieldsSound = _mm256_andnot_si256(
        _mm256_or_si256(symbolBanned, Holds(w, "0000000000", kAccount)),
        _mm256_and_si256(
            _mm256_and_si256(typeSound, inPeriod),
            _mm256_and_si256(Divisible(prefixSum, kDivideBy11, 11), Divisible(accountSum, kDivideBy11, 11))));

    // The agenda of a home-bank account, from the account's last, 6th and
    // 8th digits, or of the symbols accounts by their prefix; 0 and no bit
    // for another bank.
    static_assert(kAccount + 5 == 11 * kWindow && kAccount + 9 == 12 * kWindow);
    const __m256i agendaDigit = Byte(w.digits[11], 0);  // column kAccount + 5
    const __m256i digit8 = Byte(w.digits[11], 2);       // column kAccount + 7
    const __m256i lastDigit = Byte(w.digits[12], 0);    // column kAccount + 9
    // The tables are looked up by numbers made of the record's bytes, which
    // are digits only in the usual form; a record of any other form is not
    // sound whatever its lookups give, and looks up entry 0.
    const __m256i agendaIndex =
        _mm256_and_si256(usualForm, _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi16(lastDigit, Splat(100)),
                                                                      _mm256_mullo_epi16(agendaDigit, Splat(10))),
                                                     digit8));
    const __m256i agendaOfDigits = simd::Gather(rules.tables.agendaOfDigits, agendaIndex);
    const __m256i agenda =
        _mm256_and_si256(_mm256_blendv_epi8(agendaOfDigits, Splat(11), Holds(w, "994404", kPrefix)), homeBank);
    const __m256i agendaBit = _mm256_and_si256(_mm256_sllv_epi32(Splat(1), agenda), homeBank);

    // The relations of agenda digit, group and turnover code, and of type,
    // district and agenda digit.
    static_assert(kAccount + 3 == 10 * kWindow + 2 && kAccount + 7 == 11 * kWindow + 2);
    const __m256i group = HighHalf(Pairs(w.digits[10]));
    const __m256i relation =
        simd::Gather(rules.tables.groupRelation,
                     _mm256_and_si256(usualForm, _mm256_add_epi32(_mm256_mullo_epi16(agendaDigit, Splat(100)), group)));
    const __m256i groupSound = _mm256_and_si256(
        ByType(payment, rules.twoDigitCode),
        _mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi32(relation, Splat(lorvik::detail::kCode65)),
                                         ByType(payment, rules.code65)),
                        _mm256_and_si256(_mm256_cmpeq_epi32(relation, Splat(lorvik::detail::kLemvoCode)),
                                         ByType(payment, rules.lemvoCode))));
    const __m256i district = HighHalf(Pairs(w.digits[11]));
    const __m256i districtDigits =
        simd::Gather(rules.tables.districtDigits,
                     _mm256_and_si256(usualForm, _mm256_add_epi32(district, _mm256_and_si256(payment, Splat(100)))));
    const __m256i districtSound =
        Not(IsZero(_mm256_and_si256(_mm256_srlv_epi32(districtDigits, agendaDigit), Splat(1))));

    const __m256i badSymbol =
        _mm256_or_si256(Holds(w, "0000000000", kSpecificSymbol), Not(Divisible(symbolSum, kDivideBy10, 10)));
    const __m256i accountFault = _mm256_or_si256(
        _mm256_or_si256(AnyOf(agendaBit, ByType(payment, rules.faultAgendas)),
                        _mm256_and_si256(AnyOf(agendaBit, Splat(rules.symbolAgendas)), badSymbol)),
        _mm256_or_si256(
            _mm256_or_si256(
                _mm256_andnot_si256(groupSound, AnyOf(agendaBit, ByType(payment, rules.groupAgendas))),
                _mm256_andnot_si256(districtSound, AnyOf(agendaBit, ByType(payment, rules.districtAgendas)))),
            _mm256_or_si256(_mm256_andnot_si256(Holds(w, "000", kSpecificSymbol),
                                                _mm256_cmpeq_epi32(agendaBit, Splat(1 << 2))),  // lemvo symbol
                            _mm256_andnot_si256(Holds(w, "000000", kPrefix),
                                                AnyOf(agendaBit, Splat(static_cast<std::int32_t>(
                                                                     kZeroPrefixAgendas)))))));  // deposits, lemvo

    // The amount: columns 5-7 (the window's first byte is the type's), 8-11,
    // then 12-15 and 16-19, as numbers of four digits or fewer; its first
    // seven digits and its last eight, then the whole in 64 bits, the even
    // lanes and the odd ones apart, put back in order.
    const __m256i hundredsAndOnes = Splat(0x00010064);
    const __m256i amount5to7 = _mm256_madd_epi16(_mm256_maddubs_epi16(w.digits[1], Splat(0x010A0100)), hundredsAndOnes);
    const __m256i amountHigh = _mm256_add_epi32(_mm256_mullo_epi32(amount5to7, Splat(10000)),
                                                _mm256_madd_epi16(Pairs(w.digits[2]), hundredsAndOnes));
    const __m256i amountLow =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_madd_epi16(Pairs(w.digits[3]), hundredsAndOnes), Splat(10000)),
                         _mm256_madd_epi16(Pairs(w.digits[4]), hundredsAndOnes));
    const __m256i highWeight = Splat(100'000'000);
    const __m256i evenAmounts =
        _mm256_add_epi64(_mm256_mul_epu32(amountHigh, highWeight),
                         _mm256_and_si256(amountLow, simd::Kept(_mm256_set1_epi64x(0xFFFFFFFF))));
    const __m256i oddAmounts = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(amountHigh, 32), highWeight),
                                                _mm256_srli_epi64(amountLow, 32));
    const __m256i amounts01and45 = _mm256_unpacklo_epi64(evenAmounts, oddAmounts);
    const __m256i amounts23and67 = _mm256_unpackhi_epi64(evenAmounts, oddAmounts);
    _mm256_store_si256(reinterpret_cast<__m256i*>(judged.amount),
                       _mm256_permute2x128_si256(amounts01and45, amounts23and67, 0x20));
    _mm256_store_si256(reinterpret_cast<__m256i*>(judged.amount + 4),
                       _mm256_permute2x128_si256(amounts01and45, amounts23and67, 0x31));

    const __m256i sound =
        _mm256_andnot_si256(accountFault, _mm256_and_si256(_mm256_and_si256(usualForm, fieldsSound), dateValid));
    judged.soundCount = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(sound)));
    // The row, by a lookup of the agenda + 1 (0 for another bank) in each
    // lane's low byte; the other bytes look up row 0.
    const __m256i rowIndex = _mm256_and_si256(_mm256_add_epi32(agenda, Splat(1)), homeBank);
    const __m256i row = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kRowByAgenda.data()))), rowIndex);
    _mm256_store_si256(reinterpret_cast<__m256i*>(judged.rowAndType),
                       _mm256_sub_epi32(_mm256_add_epi32(row, row), payment));
}

// The same as a call, for code outside this region (the tests); only once
// the processor is known to have AVX2.
inline void JudgeEightTransactionsAt(const char* base, const std::int32_t (&at)[8], const LaneRules& rules,
                                     EightJudged& judged) {
    JudgeEightTransactions(base, at, rules, judged);
}

}  // namespace lanes::avx2
LORVIK_AVX2_END
#endif

}  // namespace lorvik
