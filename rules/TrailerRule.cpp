// The trailer record "KZ:", the last line of a data file, with the control
// values of the file:
//   1-3 tag, 4-10 number of credit items (payments, type 11), 11-25 their
//   sum, 26-32 number of debit items (collections, type 32), 33-47 their
//   sum, 48 CR. Sums are in hundredths of a koruna.
#include "base/Cp1250.h"
#include "rules/FieldChecks.h"
#include "rules/LineRules.h"
#include "rules/RecordLayout.h"

namespace lorvik::rules {

namespace {

using namespace trailer;

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

struct ControlField {
    Field field;
    Rule nonDigitRule;
    Rule mismatchRule;
    std::string_view nonDigitMessage;
    std::string_view mismatchOpening;
    std::string_view mismatchClosing;
    bool bAmount;
};

constexpr std::string_view kFirstNonDigitMarked = "\r\nPrvní nečíselný znak je v opisu dat označen vykřičníkem."_w1250;

}  // namespace

void CheckTrailer(std::string_view line, const FileTotals& totals, FaultSink& sink) {
    const int nLength = static_cast<int>(line.size());

    // A complete trailer record at the very end of the data, without its
    // line end, is 47 bytes long.
    if (nLength == kLength - 1) {
        sink.AddError(Rule::K1, "Pravděpodobně chybí odřádkování za koncovou větou souboru."_w1250, 0, nLength);
        return;
    }
    if (nLength != kLength || line[kLength - 1] != '\r') {
        sink.AddError(Rule::K2,
                 "Kontrolní program očekává koncovou větu!\r\n"
                 "Poslední řádek souboru musí mít přesně 48 znaků\r\n"
                 "a musí být ukončen jedním odřádkováním. Např.\r\n"
                 "KZ:00000010000000000001000000000000000000000000"_w1250,
                 0, nLength);
        return;
    }
    if (line.substr(0, 3) != "KZ:") {
        sink.AddError(Rule::K3, "Koncová věta nezačíná znaky KZ:"_w1250, 0, 3);
    }

    const ControlField fields[] = {
        {kCreditCount, Rule::KN1, Rule::KM1, "V koncové větě je v počtu kreditních položek nenumerický znak."_w1250,
         "Počet kreditních položek v souboru ("_w1250, ") neodpovídá počtu,\r\nkterý je uveden v koncové větě."_w1250,
         false},
        {kCreditSum, Rule::KN2, Rule::KM2, "V koncové větě je v součtu kreditních položek nenumerický znak."_w1250,
         "Součet kreditních položek v souboru ("_w1250, ") neodpovídá součtu,\r\nkterý je uveden v koncové větě."_w1250,
         true},
        {kDebitCount, Rule::KN3, Rule::KM3, "V koncové větě je v počtu debetních položek nenumerický znak."_w1250,
         "Počet debetních položek v souboru ("_w1250, ") neodpovídá počtu,\r\nkterý je uveden v koncové větě."_w1250,
         false},
        {kDebitSum, Rule::KN4, Rule::KM4, "V koncové větě je v součtu debetních položek nenumerický znak."_w1250,
         "Součet debetních položek v souboru ("_w1250, ") neodpovídá součtu,\r\nkterý je uveden v koncové větě."_w1250,
         true},
    };
    const RecapTotals& all = totals.totAll;
    const std::int64_t runTotals[] = {all.nCount11, all.llSum11, all.nCount32, all.llSum32};

    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const ControlField& field = fields[i];
        const int nBad = FindNonDigit(line, field.field.nColumn, field.field.nWidth);
        if (nBad != kNoColumn) {
            sink.AddError(field.nonDigitRule, std::string(field.nonDigitMessage) + std::string(kFirstNonDigitMarked), nBad,
                     1);
            continue;
        }
        if (!totals.bValid) continue;
        const std::int64_t stated = DigitsValue(line.substr(static_cast<std::size_t>(field.field.nColumn),
                                                            static_cast<std::size_t>(field.field.nWidth)));
        if (stated == runTotals[i]) continue;
        const std::string total = field.bAmount ? FormatAmount(runTotals[i]) : FormatCount(runTotals[i]);
        sink.AddError(field.mismatchRule,
                 std::string(field.mismatchOpening) + std::string(TrimBlanks(total)) +
                     std::string(field.mismatchClosing),
                 field.field.nColumn, field.field.nWidth);
    }
}

}  // namespace lorvik::rules
