// The fixed tables of the home bank's account numbering: turnover codes,
// the agenda (kind) of a client account, the relations between transaction
// type, turnover code and account digits, and forbidden constant symbols.
//
// A client account number has 10 digits; counted from 1, digits 4-5 are the
// account group, digit 6 the agenda digit, digits 8-9 the district and
// digit 10 the last digit.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/Recap.h"
#include "rules/FieldChecks.h"

namespace lorvik {

inline constexpr std::string_view kHomeBankCode = "0000450";

namespace detail {

inline constexpr std::array<int, 6> kForbiddenEverywhere = {5, 6, 51, 1178, 2178, 3178};
inline constexpr std::array<int, 4> kForbiddenAtHomeBank = {178, 498, 598, 898};

// Every constant symbol 0000-9999 with the banks where it is forbidden: one
// bit for every bank, one for the home bank (set for both lists).
inline constexpr std::uint8_t kBannedEverywhere = 1;
inline constexpr std::uint8_t kBannedAtHomeBank = 2;
inline constexpr std::array<std::uint8_t, 10000> kConstantSymbolBans = [] {
    std::array<std::uint8_t, 10000> bans{};
    for (int v : kForbiddenEverywhere) bans[static_cast<std::size_t>(v)] = kBannedEverywhere | kBannedAtHomeBank;
    for (int v : kForbiddenAtHomeBank) bans[static_cast<std::size_t>(v)] |= kBannedAtHomeBank;
    return bans;
}();

inline constexpr std::array<RecapRow, 14> kRowOfAgenda = {
    RecapRow::Undetermined,     // 0
    RecapRow::Deposits,         // 1 deposit accounts
    RecapRow::Lemvo,            // 2 lemvo accounts
    RecapRow::Deposits,         // 3 renumbered deposit accounts
    RecapRow::Lemvo,            // 4 renumbered lemvo accounts
    RecapRow::CurrentAccounts,  // 5
    RecapRow::CurrentAccounts,  // 6
    RecapRow::CurrentAccounts,  // 7
    RecapRow::Loans,            // 8
    RecapRow::Loans,            // 9
    RecapRow::Loans,            // 10
    RecapRow::Symbols,          // 11 symbols accounts
    RecapRow::CurrentAccounts,  // 12
    RecapRow::CardAccounts,     // 13
};

}  // namespace detail

inline bool IsHomeBankCode(std::string_view bankCode) {
    return bankCode.size() == kHomeBankCode.size() && SameBytes<7>(bankCode.data(), kHomeBankCode.data());
}

bool IsPaymentTurnoverCode(int nCode);
bool IsCollectionTurnoverCode(int nCode);
// Codes a renumbered lemvo account admits: both sets above without 0.
bool IsRenumberedLemvoCode(int nCode);

// Agendas 2, 4, 5, 11 and 12 admit collections; every other refuses them.
inline constexpr std::uint32_t kCollectionAgendas = (1u << 2) | (1u << 4) | (1u << 5) | (1u << 11) | (1u << 12);
inline bool IsCollectionAgenda(int nAgenda) {
    return nAgenda >= 0 && nAgenda < 32 && ((kCollectionAgendas >> nAgenda) & 1u) != 0;
}

// The agenda 0..13 of a client account (0: undetermined, or another bank).
int DeriveAgenda(std::string_view prefix, std::string_view account, std::string_view bankCode);
namespace detail {

// The agenda of a home-bank account from its last digit, its agenda digit
// (6th) and its 8th digit.
constexpr int AgendaOfDigits(int lastDigit, int agendaDigit, int digit8) {
    switch (lastDigit) {
    case 0: return 3;
    case 2: return 12;
    case 3:
        if (digit8 <= 1) return 4;
        if (digit8 >= 7) return 9;
        return 0;
    case 4: return (digit8 == 1 || digit8 == 2) ? 13 : 0;
    case 8:
        if (agendaDigit <= 1) return 1;
        if (agendaDigit <= 3) return 2;
        if (agendaDigit == 5) return 7;
        if (agendaDigit == 6 || agendaDigit == 7) return 10;
        return 0;
    case 9:
        if (digit8 == 1) return 8;
        if (digit8 == 3) return 5;
        if (digit8 == 4) return 6;
        return 0;
    default: return 0;  // last digits 1, 5, 6 and 7
    }
}

// The same as a table, indexed by last digit, agenda digit and 8th digit:
// kinds of account follow each other in any order, and a table does not
// guess.
inline constexpr std::array<std::uint8_t, 1000> kAgendaOfDigits = [] {
    std::array<std::uint8_t, 1000> table{};
    for (int i = 0; i < 1000; ++i) table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(AgendaOfDigits(i / 100, i / 10 % 10, i % 10));
    return table;
}();

}  // namespace detail

// The same for an account known to be held at the home bank: the prefix of
// symbols accounts, or the digits of the number.
inline int DeriveHomeAgenda(std::string_view prefix, std::string_view account) {
    const bool bSymbols = prefix.size() == 6 && SameBytes<6>(prefix.data(), "994404");
    const int index = (account[9] - '0') * 100 + (account[5] - '0') * 10 + (account[7] - '0');
    const int agenda = detail::kAgendaOfDigits[static_cast<std::size_t>(index)];
    return bSymbols ? 11 : agenda;
}

bool CheckAgendaGroupCode(int nAgendaDigit, int nGroup, int nTurnoverCode);
bool CheckTypeDistrictAgenda(bool bPayment, std::string_view account);

// bankCode is absent when that field held a non-digit: only the general list
// of forbidden symbols applies then.
bool IsConstantSymbolAllowed(int nValue, std::optional<std::string_view> bankCode);
// The same by table, for a bank code already judged: bHomeBank is true only
// for a bank code of digits that is the home bank's.
inline bool IsConstantSymbolAllowedFor(int nValue, bool bHomeBank) {
    if (nValue < 0 || nValue >= static_cast<int>(detail::kConstantSymbolBans.size())) return true;
    return (detail::kConstantSymbolBans[static_cast<std::size_t>(nValue)] &
            (bHomeBank ? detail::kBannedAtHomeBank : detail::kBannedEverywhere)) == 0;
}

RecapRow RecapCategoryOf(std::string_view bankCode, int nAgenda);
// The row of an account at the home bank.
inline RecapRow RecapRowOfHomeAgenda(int nAgenda) {
    if (nAgenda < 0 || nAgenda >= static_cast<int>(detail::kRowOfAgenda.size())) return RecapRow::Undetermined;
    return detail::kRowOfAgenda[static_cast<std::size_t>(nAgenda)];
}

}  // namespace lorvik
