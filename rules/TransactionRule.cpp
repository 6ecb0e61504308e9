// The transaction record "BZ:", one payment (type 11) or collection (32):
// the amount, the date, the client account (bank code, prefix and number),
// the specific and the constant symbol. At the home bank the account number
// tells the kind of account (its agenda), which binds the transaction type
// and turnover code.
#include <cstdint>
#include <string_view>

#include "base/Cp1250.h"
#include "rules/AccountTables.h"
#include "rules/FieldChecks.h"
#include "rules/LineForm.h"
#include "rules/LineRules.h"
#include "rules/RecordLayout.h"

namespace lorvik::rules {

namespace {

using namespace record;

// A line of the wrong length, and one with the wrong tag.
constexpr std::string_view kWrongLength =
    "Běžná věta musí mít přesně 63 znaků na jednom řádku. Např.\r\n"
    "BZ:110000000000001000404070000100000001111111111800002101910138"_w1250;
constexpr FixedForm kForm = {kRecordLength, "BZ:",    Rule::B1,
                             kWrongLength,  Rule::B2, "Běžná věta nezačíná znaky BZ:"_w1250};

constexpr Field kAmountField{kAmount, 15};
constexpr Field kBankCodeField{kBankCode, 7};
constexpr Field kPrefixField{kPrefix, 6};
constexpr Field kAccountField{kAccount, 10};
constexpr Field kSpecificSymbolField{kSpecificSymbol, 10};
constexpr Field kConstantSymbolField{kConstantSymbol, 4};

constexpr bool AllZeros(std::string_view field) { return field.find_first_not_of('0') == std::string_view::npos; }

}  // namespace

void CheckTransaction(std::string_view line, const HeaderValues& header, FileTotals& totals, FaultSink& sink) {
    if (!HasFixedForm(line, kForm, sink)) return;

    // Type, and the header's turnover code that goes with it (-1: absent).
    int type = -1;
    int turnoverCode = -1;
    if (FindNonDigit(line, kType, 2) == kNoColumn) type = static_cast<int>(DigitsValue(line.substr(kType, 2)));
    if (type != 11 && type != 32) {
        type = -1;
        totals.valid = false;
        sink.AddError(Rule::B3, "Typ transakce může být pouze 11 nebo 32."_w1250, kType, 2);
    } else {
        turnoverCode = (type == 11) ? header.paymentTurnoverCode : header.collectionTurnoverCode;
        if (turnoverCode == 0) {
            sink.AddError(Rule::B4, "Uvedený typ transakce má v úvodní větě nulový kód obratu."_w1250, kType, 2);
        }
    }

    const bool isAmount =
        HasOnlyDigits(line, kAmountField, Rule::B5, "V částce se musí vyskytovat pouze čísla."_w1250, sink);
    const std::int64_t amount = isAmount ? DigitsValue(FieldOf(line, kAmountField)) : 0;
    if (!isAmount) {
        totals.valid = false;
    } else if (type != -1) {
        totals.totAll.Add(type, amount);
    }

    const std::string_view date = line.substr(kDate, 6);
    if (FindNonDigit(line, kDate, 6) != kNoColumn || !IsValidDate(date, DateKind::YYMMDD)) {
        sink.AddError(Rule::B6, "V položce 'Datum transakce' musí být datum ve tvaru RRMMDD."_w1250, kDate, 6);
    } else {
        totals.SetLastTransactionDate(date);
        if (header.period.size() == 4 && date.substr(0, 4) != header.period) {
            sink.AddError(Rule::B7,
                          std::string("Rok a měsíc v datumu transakce se musí shodovat s obdobím '"_w1250) +
                              header.period + std::string("' (RRMM) v úvodní větě."_w1250),
                          kDate, 4);
        }
    }

    const bool bankCode =
        HasOnlyDigits(line, kBankCodeField, Rule::B8, "V kódu banky se musí vyskytovat pouze čísla."_w1250, sink);
    const bool homeBank = bankCode && IsHomeBankCode(FieldOf(line, kBankCodeField));

    // The client account: digits, and check digits modulo 11.
    const std::string_view prefix = FieldOf(line, kPrefixField);
    bool isPrefix = HasOnlyDigits(line, kPrefixField, Rule::B9,
                                  "V předčíslí účtu klienta se musí vyskytovat pouze čísla."_w1250, sink);
    if (isPrefix && !IsPrefixMod11(prefix)) {
        isPrefix = false;
        sink.AddError(Rule::B10, "Předčíslí účtu klienta nesplňuje podmínku na modulo 11."_w1250, kPrefix, 6);
    }
    const std::string_view account = FieldOf(line, kAccountField);
    bool isAccount =
        HasOnlyDigits(line, kAccountField, Rule::B11, "V čísle účtu klienta musí být pouze čísla."_w1250, sink);
    if (isAccount && !IsAccountMod11(account)) {
        isAccount = false;
        sink.AddError(Rule::B12, "Číslo účtu klienta nesplňuje podmínku na modulo 11."_w1250, kAccount, 10);
    } else if (isAccount && AllZeros(account)) {
        isAccount = false;
        sink.AddError(Rule::B13, "Číslo účtu klienta nesmí být nula."_w1250, kAccount, 10);
    }

    const std::string_view specificSymbol = FieldOf(line, kSpecificSymbolField);
    const bool isSpecificSymbol = HasOnlyDigits(line, kSpecificSymbolField, Rule::B14,
                                                "Ve specifickém symbolu musí být pouze čísla."_w1250, sink);

    // A bank code with a non-digit is no home bank: only the general list of
    // forbidden symbols applies then.
    if (HasOnlyDigits(line, kConstantSymbolField, Rule::B15,
                      "V konstantním symbolu u čísla účtu klienta musí být pouze čísla."_w1250, sink) &&
        !IsConstantSymbolAllowedFor(static_cast<int>(DigitsValue(FieldOf(line, kConstantSymbolField))), homeBank)) {
        sink.AddError(Rule::B16, "V transakci je nepovolený konstantní symbol."_w1250, kConstantSymbol, 4);
    }

    // Without a sound client account the record reaches the file's totals
    // but no row of the recapitulation, and the account rules do not apply.
    if (!bankCode || !isPrefix || !isAccount) return;

    // The agenda of the account, as one bit (none for another bank).
    const int agendaNumber = homeBank ? DeriveHomeAgenda(prefix, account) : 0;
    const std::uint32_t agenda = homeBank ? 1u << agendaNumber : 0u;
    const bool codes = type != -1 && turnoverCode != -1;

    if (agenda == 1u) {
        sink.AddError(Rule::B17, "Z čísla účtu nelze zjistit agendu."_w1250, kAccount, 10);
    }
    if (type == 32 && (agenda & ~kCollectionAgendas) != 0) {
        sink.AddError(Rule::B18, "Inkasa jsou povolena pouze pro lemvové a běžné účty."_w1250, kType, 2);
    }
    if ((agenda & kSymbolAgendas) != 0) {
        if (isSpecificSymbol && !header.symbolExemption) {
            if (AllZeros(specificSymbol)) {
                sink.AddError(Rule::B19, "Pro uvedený účet klienta musí být specifický symbol nenulový."_w1250,
                              kSpecificSymbol, 10);
            }
            if (!IsSymbolMod10(specificSymbol)) {
                sink.AddError(Rule::B20, "Specifický symbol účtu nesplňuje podmínku na modulo 10."_w1250,
                              kSpecificSymbol, 10);
            }
        }
        // The agenda digit is digit 6 of the account number, the account
        // group digits 4 and 5.
        const int agendaDigit = account[5] - '0';
        const int group = (account[3] - '0') * 10 + (account[4] - '0');
        if (codes && !CheckAgendaGroupCode(agendaDigit, group, turnoverCode)) {
            sink.AddError(Rule::B21, "Je porušena vazba Agenda-Účtová skupina-Kód obratu."_w1250, kAccount, 10);
        }
    }
    if ((agenda & kDistrictAgendas) != 0 && codes && !CheckTypeDistrictAgenda(type == 11, account)) {
        sink.AddError(Rule::B22, "Je porušena vazba Typ transakce-Okres-Agenda."_w1250, kAccount, 10);
    }
    if (codes && agenda == 1u << 3 && turnoverCode != kRenumberedDepositCode) {
        sink.AddError(Rule::B23, "U přečíslovaného vkladového účtu je porušena vazba Agenda-Kód obratu."_w1250,
                      kAccount, 10);
    }
    if (codes && agenda == 1u << 4 && !IsRenumberedLemvoCode(turnoverCode)) {
        sink.AddError(Rule::B24, "U přečíslovaného lemvového účtu je porušena vazba Agenda-Kód obratu."_w1250, kAccount,
                      10);
    }
    if (agenda == 1u << 2 && isSpecificSymbol && specificSymbol.substr(0, 3) != "000") {
        sink.AddError(Rule::B25, "Specifický symbol u lemvového účtu musí začínat třemi nulami."_w1250, kSpecificSymbol,
                      3);
    }
    if ((agenda & kZeroPrefixAgendas) != 0 && !AllZeros(prefix)) {
        sink.AddError(Rule::B26, "Předčíslí čísla účtu musí být pro lemvo a vklady nulové."_w1250, kPrefix, 6);
    }

    if (type != -1 && isAmount) {
        totals.Row(homeBank ? RecapRowOfHomeAgenda(agendaNumber) : RecapRow::OtherBanks).Add(type, amount);
    }
}

}  // namespace lorvik::rules
