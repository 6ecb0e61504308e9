#include "rules/AccountTables.h"

namespace lorvik {

bool IsPaymentTurnoverCode(int nCode) {
    return detail::IsTwoDigitCode(nCode) && detail::kPaymentCodes[static_cast<std::size_t>(nCode)];
}
bool IsCollectionTurnoverCode(int nCode) {
    return detail::IsTwoDigitCode(nCode) && detail::kCollectionCodes[static_cast<std::size_t>(nCode)];
}

int DeriveAgenda(std::string_view prefix, std::string_view account, std::string_view bankCode) {
    return IsHomeBankCode(bankCode) ? DeriveHomeAgenda(prefix, account) : 0;
}

bool IsConstantSymbolAllowed(int nValue, std::optional<std::string_view> bankCode) {
    return IsConstantSymbolAllowedFor(nValue, bankCode && IsHomeBankCode(*bankCode));
}

RecapRow RecapCategoryOf(std::string_view bankCode, int nAgenda) {
    return IsHomeBankCode(bankCode) ? RecapRowOfHomeAgenda(nAgenda) : RecapRow::OtherBanks;
}

}  // namespace lorvik
