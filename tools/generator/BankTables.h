// The home bank's tables as far as the generator needs them, written from the
// bank's numbering and not taken from rules/ (DataGenerator.cpp says why).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "rules/Totals.h"

namespace lorvik::gen {

inline constexpr int kTypePayment = 11;
inline constexpr int kTypeCollection = 32;
inline constexpr int kOtherBank = -1;  // "agenda" of a record for another bank's client

inline constexpr std::string_view kCode63Account = "0204067311";
inline constexpr std::string_view kExemptAccount = "0207046321";
inline constexpr std::string_view kSymbolsPrefix = "994404";

inline constexpr std::array<int, 12> kPaymentCodes = {31, 32, 33, 34, 35, 36, 37, 38, 39, 65, 67, 68};
inline constexpr std::array<int, 15> kCollectionCodes = {27, 41, 42, 43, 44, 45, 46, 47, 48, 49, 51, 53, 55, 57, 58};

bool IsPaymentCode(int code);
bool IsCollectionCode(int code);

// Whether a home-bank record of this agenda and type can pass every rule
// when the header gives it this turnover code.
bool IsFeasible(int agenda, int type, int code);

// The recapitulation row of a record of this agenda (kOtherBank included).
RecapRow RowOfAgenda(int agenda);

// Account groups (digits 4-5) that the agenda digit of deposit, lemvo and
// loan accounts admits.
extern const std::vector<int> kDepositGroups;
extern const std::vector<int> kLoanGroups;

// Districts (digits 8-9) in which every agenda digit but 4, 8 and 9 may
// pay, and 2, 3 and 5 may collect.
extern const std::vector<int> kDepositDistricts;
extern const std::vector<int> kLemvoDistricts;
extern const std::vector<int> kCurrentDistricts;
extern const std::vector<int> kLoanDistricts;

inline constexpr std::array<int, 10> kAccountWeights = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
inline constexpr std::array<int, 6> kPrefixWeights = {10, 5, 8, 4, 2, 1};
inline constexpr std::array<int, 10> kSymbolWeights = {1, 3, 7, 1, 3, 7, 1, 3, 7, 1};

// Digit 7 of an account number carries no meaning; it is the check digit.
// Its weight 8 has the inverse 7 modulo 11.
inline constexpr int kAccountCheckIndex = 6;
inline constexpr int kInverseOfEight = 7;

// Constant symbols a record may not carry; a few more for the home bank's clients.
bool IsForbiddenConstantSymbol(int value, bool homeBank);

}  // namespace lorvik::gen
