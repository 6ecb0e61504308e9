#include "rules/AccountTables.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace lorvik {

namespace {

using CodeSet = std::array<bool, 100>;

constexpr CodeSet MakeSet(std::initializer_list<int> members) {
    CodeSet set{};
    for (int m : members) set[m] = true;
    return set;
}

constexpr CodeSet MakeRange(CodeSet set, int from, int to) {
    for (int m = from; m <= to; ++m) set[m] = true;
    return set;
}

constexpr CodeSet kPaymentCodes = MakeRange(MakeSet({0, 65, 67, 68}), 31, 39);
constexpr CodeSet kCollectionCodes = MakeRange(MakeSet({0, 27, 51, 53, 55, 57, 58}), 41, 49);
constexpr CodeSet kRenumberedLemvoCodes = [] {
    CodeSet set{};
    for (int c = 1; c < 100; ++c) set[c] = kPaymentCodes[c] || kCollectionCodes[c];
    return set;
}();

// Account groups admitted for agenda digits 0-1 (deposits) and 6-7 (loans).
constexpr CodeSet kDepositGroups = MakeRange(MakeSet({1, 3, 10, 11, 12, 13, 14, 15, 18}), 71, 87);
constexpr CodeSet kLoanGroups = MakeSet({49, 50, 51, 52, 53, 61, 63, 68, 73, 74, 75, 78});

// Admitted agenda digits by district, one bit per digit 0..9.
constexpr std::uint16_t Digits(std::initializer_list<int> digits) {
    std::uint16_t mask = 0;
    for (int d : digits) mask = static_cast<std::uint16_t>(mask | (1u << d));
    return mask;
}

struct DistrictMasks {
    std::array<std::uint16_t, 100> payment{};
    std::array<std::uint16_t, 100> collection{};
};

constexpr DistrictMasks kDistricts = [] {
    DistrictMasks masks{};
    const auto set = [&masks](int district, std::uint16_t payment, std::uint16_t collection) {
        masks.payment[district] = payment;
        masks.collection[district] = collection;
    };
    const std::uint16_t ordinaryPayment = Digits({0, 1, 2, 3, 5, 6, 7});
    const std::uint16_t ordinaryCollection = Digits({2, 3, 5});
    for (int d = 1; d <= 84; ++d) {
        if (d == 3 || d == 64 || d == 77) continue;
        set(d, ordinaryPayment, ordinaryCollection);
    }
    set(93, Digits({2, 3, 5}), Digits({2, 3, 5}));
    set(98, Digits({2, 3, 5, 6, 7}), Digits({2, 3, 5}));
    set(3, Digits({5}), Digits({5}));
    set(99, Digits({5}), Digits({5}));
    return masks;  // districts 0, 64, 77, 85-92 and 94-97 admit nothing
}();

int Digit(std::string_view field, std::size_t pos) { return field[pos] - '0'; }

bool InRange(int nCode) { return nCode >= 0 && nCode < 100; }

}  // namespace

bool IsPaymentTurnoverCode(int nCode) { return InRange(nCode) && kPaymentCodes[nCode]; }
bool IsCollectionTurnoverCode(int nCode) { return InRange(nCode) && kCollectionCodes[nCode]; }
bool IsRenumberedLemvoCode(int nCode) { return InRange(nCode) && kRenumberedLemvoCodes[nCode]; }

int DeriveAgenda(std::string_view prefix, std::string_view account, std::string_view bankCode) {
    return IsHomeBankCode(bankCode) ? DeriveHomeAgenda(prefix, account) : 0;
}

bool CheckAgendaGroupCode(int nAgendaDigit, int nGroup, int nTurnoverCode) {
    if (!InRange(nGroup) || !InRange(nTurnoverCode)) return false;
    switch (nAgendaDigit) {
    case 0:
    case 1: return kDepositGroups[nGroup] && nTurnoverCode == 65;
    case 2:
    case 3: return nGroup == 16 && kRenumberedLemvoCodes[nTurnoverCode];
    case 6:
    case 7: return kLoanGroups[nGroup] && nTurnoverCode == 65;
    default: return false;
    }
}

bool CheckTypeDistrictAgenda(bool bPayment, std::string_view account) {
    const int district = Digit(account, 7) * 10 + Digit(account, 8);
    const int agendaDigit = Digit(account, 5);
    const std::uint16_t mask = bPayment ? kDistricts.payment[district] : kDistricts.collection[district];
    return (mask & (1u << agendaDigit)) != 0;
}

bool IsConstantSymbolAllowed(int nValue, std::optional<std::string_view> bankCode) {
    return IsConstantSymbolAllowedFor(nValue, bankCode && IsHomeBankCode(*bankCode));
}

RecapRow RecapCategoryOf(std::string_view bankCode, int nAgenda) {
    return IsHomeBankCode(bankCode) ? RecapRowOfHomeAgenda(nAgenda) : RecapRow::OtherBanks;
}

}  // namespace lorvik
