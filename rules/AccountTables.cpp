/*
 * Answers questions about turnover codes, agendas, constant symbols and recap rows by comparing
 * the bank code with the home bank's where it matters and leaving the rest to the header's tables.
 */
#include "rules/AccountTables.h"

namespace lorvik {

bool IsPaymentTurnoverCode(int code) {
    // The range test must come first, as it guards the index; a negative code becomes a large
    // unsigned number there and is refused.
    return detail::IsTwoDigitCode(code) && detail::kPaymentCodes[static_cast<std::size_t>(code)];
}
bool IsCollectionTurnoverCode(int code) {
    return detail::IsTwoDigitCode(code) && detail::kCollectionCodes[static_cast<std::size_t>(code)];
}

int DeriveAgenda(std::string_view prefix, std::string_view account, std::string_view bankCode) {
    return IsHomeBankCode(bankCode) ? DeriveHomeAgenda(prefix, account) : 0;
}

bool IsConstantSymbolAllowed(int value, std::optional<std::string_view> bankCode) {
    return IsConstantSymbolAllowedFor(value, bankCode && IsHomeBankCode(*bankCode));
}

RecapRow RecapCategoryOf(std::string_view bankCode, int agendaNumber) {
    return IsHomeBankCode(bankCode) ? RecapRowOfHomeAgenda(agendaNumber) : RecapRow::OtherBanks;
}

}  // namespace lorvik
