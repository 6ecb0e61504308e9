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
#include <initializer_list>
#include <optional>
#include <string_view>

#include "rules/Totals.h"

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

inline bool IsHomeBankCode(std::string_view bankCode) { return bankCode == kHomeBankCode; }

namespace detail {

// Sets of two-digit codes, one flag for each of 0-99.
using CodeSet = std::array<bool, 100>;

constexpr CodeSet MakeSet(std::initializer_list<int> members) {
    CodeSet set{};
    for (int m : members) set[static_cast<std::size_t>(m)] = true;
    return set;
}

constexpr CodeSet MakeRange(CodeSet set, int from, int to) {
    for (int m = from; m <= to; ++m) set[static_cast<std::size_t>(m)] = true;
    return set;
}

inline constexpr CodeSet kPaymentCodes = MakeRange(MakeSet({0, 65, 67, 68}), 31, 39);
inline constexpr CodeSet kCollectionCodes = MakeRange(MakeSet({0, 27, 51, 53, 55, 57, 58}), 41, 49);
inline constexpr CodeSet kRenumberedLemvoCodes = [] {
    CodeSet set{};
    for (std::size_t c = 1; c < 100; ++c) set[c] = kPaymentCodes[c] || kCollectionCodes[c];
    return set;
}();

// Account groups admitted for agenda digits 0-1 (deposits) and 6-7 (loans).
inline constexpr CodeSet kDepositGroups = MakeRange(MakeSet({1, 3, 10, 11, 12, 13, 14, 15, 18}), 71, 87);
inline constexpr CodeSet kLoanGroups = MakeSet({49, 50, 51, 52, 53, 61, 63, 68, 73, 74, 75, 78});

// What an agenda digit and account group ask of the turnover code, indexed
// by agenda digit * 100 + group.
enum GroupRelation : std::uint8_t { kNoGroup, kCode65, kLemvoCode };
inline constexpr std::array<std::uint8_t, 1000> kGroupRelation = [] {
    std::array<std::uint8_t, 1000> table{};
    for (std::size_t g = 0; g < 100; ++g) {
        const std::uint8_t deposit = kDepositGroups[g] ? kCode65 : kNoGroup;
        const std::uint8_t lemvo = g == 16 ? kLemvoCode : kNoGroup;
        const std::uint8_t loan = kLoanGroups[g] ? kCode65 : kNoGroup;
        for (std::size_t d : {0, 1}) table[d * 100 + g] = deposit;
        for (std::size_t d : {2, 3}) table[d * 100 + g] = lemvo;
        for (std::size_t d : {6, 7}) table[d * 100 + g] = loan;
    }
    return table;
}();

// Admitted agenda digits by district, one bit per digit 0..9.
constexpr std::uint16_t DigitMask(std::initializer_list<int> digits) {
    std::uint16_t mask = 0;
    for (int d : digits) mask = static_cast<std::uint16_t>(mask | (1u << d));
    return mask;
}

// Indexed by payment (1) or collection (0), then by district.
using DistrictMasks = std::array<std::array<std::uint16_t, 100>, 2>;

inline constexpr DistrictMasks kDistricts = [] {
    DistrictMasks masks{};
    const auto set = [&masks](std::size_t district, std::uint16_t payment, std::uint16_t collection) {
        masks[1][district] = payment;
        masks[0][district] = collection;
    };
    const std::uint16_t ordinaryPayment = DigitMask({0, 1, 2, 3, 5, 6, 7});
    const std::uint16_t ordinaryCollection = DigitMask({2, 3, 5});
    for (std::size_t d = 1; d <= 84; ++d) {
        if (d == 3 || d == 64 || d == 77) continue;
        set(d, ordinaryPayment, ordinaryCollection);
    }
    set(93, DigitMask({2, 3, 5}), DigitMask({2, 3, 5}));
    set(98, DigitMask({2, 3, 5, 6, 7}), DigitMask({2, 3, 5}));
    set(3, DigitMask({5}), DigitMask({5}));
    set(99, DigitMask({5}), DigitMask({5}));
    return masks;  // districts 0, 64, 77, 85-92 and 94-97 admit nothing
}();

inline bool IsTwoDigitCode(int code) { return static_cast<unsigned>(code) < 100; }

}  // namespace detail

bool IsPaymentTurnoverCode(int code);
bool IsCollectionTurnoverCode(int code);
// Codes a renumbered lemvo account admits: both sets above without 0.
inline bool IsRenumberedLemvoCode(int code) {
    return detail::IsTwoDigitCode(code) && detail::kRenumberedLemvoCodes[static_cast<std::size_t>(code)];
}

// The one turnover code a renumbered deposit account admits.
inline constexpr int kRenumberedDepositCode = 65;

// Agendas as bits, for the rules that apply to several kinds of account.
inline constexpr std::uint32_t kSymbolAgendas = (1u << 1) | (1u << 2) | (1u << 10);  // deposit, lemvo and loan accounts
inline constexpr std::uint32_t kDistrictAgendas = (1u << 1) | (1u << 2) | (1u << 7) | (1u << 10);
// Deposits and lemvo, renumbered too: their prefix is zero.
inline constexpr std::uint32_t kZeroPrefixAgendas = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4);

// Agendas 2, 4, 5, 11 and 12 admit collections; every other refuses them.
inline constexpr std::uint32_t kCollectionAgendas = (1u << 2) | (1u << 4) | (1u << 5) | (1u << 11) | (1u << 12);
inline bool IsCollectionAgenda(int agendaNumber) {
    return agendaNumber >= 0 && agendaNumber < 32 && ((kCollectionAgendas >> agendaNumber) & 1u) != 0;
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
    for (int i = 0; i < 1000; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(AgendaOfDigits(i / 100, i / 10 % 10, i % 10));
    return table;
}();

}  // namespace detail

// The same for an account known to be held at the home bank: the prefix of
// symbols accounts, or the digits of the number.
// Digits only mean an agenda: other bytes give 0, undetermined, and never
// reach outside the table.
inline int DeriveHomeAgenda(std::string_view prefix, std::string_view account) {
    const bool symbols = prefix == "994404";
    const auto digit = [&account](std::size_t i) { return static_cast<unsigned>(account[i] - '0'); };
    const unsigned index = digit(9) * 100 + digit(5) * 10 + digit(7);
    const bool isDigits = (digit(9) <= 9) & (digit(5) <= 9) & (digit(7) <= 9);
    const int agenda = isDigits ? detail::kAgendaOfDigits[index] : 0;
    // Without a branch: the kind of account changes from record to record.
    return agenda ^ ((agenda ^ 11) & -static_cast<int>(symbols));
}

// The relation agenda digit - account group - turnover code: deposits
// (agenda digits 0-1) and loans (6-7) of their groups with code 65, lemvo
// accounts (2-3) of group 16 with a renumbered lemvo code; nothing else.
inline bool CheckAgendaGroupCode(int agendaDigitNumber, int group, int turnoverCode) {
    if (static_cast<unsigned>(agendaDigitNumber) > 9 || !detail::IsTwoDigitCode(group) ||
        !detail::IsTwoDigitCode(turnoverCode)) {
        return false;
    }
    const std::uint8_t relation = detail::kGroupRelation[static_cast<std::size_t>(agendaDigitNumber * 100 + group)];
    return ((relation == detail::kCode65) & (turnoverCode == 65)) |
           ((relation == detail::kLemvoCode) & detail::kRenumberedLemvoCodes[static_cast<std::size_t>(turnoverCode)]);
}

// The relation transaction type - district (digits 8-9) - agenda digit (6)
// of a client account number of ten digits; any other byte there breaks it.
inline bool CheckTypeDistrictAgenda(bool isPayment, std::string_view account) {
    const auto digit = [&account](std::size_t i) { return static_cast<unsigned>(account[i] - '0'); };
    if ((digit(7) > 9) | (digit(8) > 9) | (digit(5) > 9)) return false;
    const std::uint16_t mask = detail::kDistricts[isPayment][digit(7) * 10 + digit(8)];
    return (mask & (1u << digit(5))) != 0;
}

// bankCode is absent when that field held a non-digit: only the general list
// of forbidden symbols applies then.
bool IsConstantSymbolAllowed(int value, std::optional<std::string_view> bankCode);
// The same by table, for a bank code already judged: homeBank is true only
// for a bank code of digits that is the home bank's.
inline bool IsConstantSymbolAllowedFor(int value, bool homeBank) {
    if (value < 0 || value >= static_cast<int>(detail::kConstantSymbolBans.size())) return true;
    static_assert(detail::kBannedAtHomeBank == detail::kBannedEverywhere << 1);
    return (detail::kConstantSymbolBans[static_cast<std::size_t>(value)] & (detail::kBannedEverywhere << homeBank)) ==
           0;
}

RecapRow RecapCategoryOf(std::string_view bankCode, int agendaNumber);
// The row of an account at the home bank.
inline RecapRow RecapRowOfHomeAgenda(int agendaNumber) {
    if (agendaNumber < 0 || agendaNumber >= static_cast<int>(detail::kRowOfAgenda.size()))
        return RecapRow::Undetermined;
    return detail::kRowOfAgenda[static_cast<std::size_t>(agendaNumber)];
}

// The row of any client account: another bank's, or by the agenda at the
// home bank. One lookup, as banks and kinds of account come in no order.
inline RecapRow RecapRowOf(bool homeBank, int agendaNumber) {
    static constexpr std::array<RecapRow, detail::kRowOfAgenda.size() + 1> kRows = [] {
        std::array<RecapRow, detail::kRowOfAgenda.size() + 1> rows{};
        rows[0] = RecapRow::OtherBanks;
        for (std::size_t i = 0; i < detail::kRowOfAgenda.size(); ++i) rows[i + 1] = detail::kRowOfAgenda[i];
        return rows;
    }();
    if (static_cast<std::size_t>(agendaNumber) >= detail::kRowOfAgenda.size()) {
        return homeBank ? RecapRow::Undetermined : RecapRow::OtherBanks;
    }
    return kRows[static_cast<std::size_t>(homeBank) * static_cast<std::size_t>(agendaNumber + 1)];
}

}  // namespace lorvik
