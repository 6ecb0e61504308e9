// The fixed tables of the home bank's account numbering: turnover codes,
// the agenda (kind) of a client account, the relations between transaction
// type, turnover code and account digits, and forbidden constant symbols.
//
// A client account number has 10 digits; counted from 1, digits 4-5 are the
// account group, digit 6 the agenda digit, digits 8-9 the district and
// digit 10 the last digit.
#pragma once

#include <optional>
#include <string_view>

#include "engine/Recap.h"

namespace lorvik {

inline constexpr std::string_view kHomeBankCode = "0000450";

bool IsPaymentTurnoverCode(int nCode);
bool IsCollectionTurnoverCode(int nCode);
// Codes a renumbered lemvo account admits: both sets above without 0.
bool IsRenumberedLemvoCode(int nCode);

// Agendas 2, 4, 5, 11 and 12 admit collections; every other refuses them.
bool IsCollectionAgenda(int nAgenda);

// The agenda 0..13 of a client account (0: undetermined, or another bank).
int DeriveAgenda(std::string_view prefix, std::string_view account, std::string_view bankCode);

bool CheckAgendaGroupCode(int nAgendaDigit, int nGroup, int nTurnoverCode);
bool CheckTypeDistrictAgenda(bool bPayment, std::string_view account);

// bankCode is absent when that field held a non-digit: only the general list
// of forbidden symbols applies then.
bool IsConstantSymbolAllowed(int nValue, std::optional<std::string_view> bankCode);

RecapRow RecapCategoryOf(std::string_view bankCode, int nAgenda);

}  // namespace lorvik
