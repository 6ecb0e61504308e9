// The fixed tables of the home bank's account numbering: turnover codes,
// the agenda (kind) of a client account, the relations between transaction
// type, turnover code and account digits, and forbidden constant symbols.
//
// A client account number has 10 digits; counted from 1, digits 4-5 are the
// account group, digit 6 the agenda digit, digits 8-9 the district and
// digit 10 the last digit.
#pragma once

#include <cstring>
#include <optional>
#include <string_view>

#include "engine/Recap.h"

namespace lorvik {

inline constexpr std::string_view kHomeBankCode = "0000450";

inline bool IsHomeBankCode(std::string_view bankCode) {
    return bankCode.size() == kHomeBankCode.size() &&
           std::memcmp(bankCode.data(), kHomeBankCode.data(), kHomeBankCode.size()) == 0;
}

bool IsPaymentTurnoverCode(int nCode);
bool IsCollectionTurnoverCode(int nCode);
// Codes a renumbered lemvo account admits: both sets above without 0.
bool IsRenumberedLemvoCode(int nCode);

// Agendas 2, 4, 5, 11 and 12 admit collections; every other refuses them.
bool IsCollectionAgenda(int nAgenda);

// The agenda 0..13 of a client account (0: undetermined, or another bank).
int DeriveAgenda(std::string_view prefix, std::string_view account, std::string_view bankCode);
// The same for an account known to be held at the home bank.
int DeriveHomeAgenda(std::string_view prefix, std::string_view account);

bool CheckAgendaGroupCode(int nAgendaDigit, int nGroup, int nTurnoverCode);
bool CheckTypeDistrictAgenda(bool bPayment, std::string_view account);

// bankCode is absent when that field held a non-digit: only the general list
// of forbidden symbols applies then.
bool IsConstantSymbolAllowed(int nValue, std::optional<std::string_view> bankCode);
// The same by table, for a bank code already judged: bHomeBank is true only
// for a bank code of digits that is the home bank's.
bool IsConstantSymbolAllowedFor(int nValue, bool bHomeBank);

RecapRow RecapCategoryOf(std::string_view bankCode, int nAgenda);
// The row of an account at the home bank.
RecapRow RecapRowOfHomeAgenda(int nAgenda);

}  // namespace lorvik
