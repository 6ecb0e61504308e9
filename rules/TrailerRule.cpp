// The trailer record "KZ:", the last line of a data file, with the control
// values of the file: the number and the sum of the credit items (payments,
// type 11) and of the debit items (collections, type 32). Sums are in
// hundredths of a koruna.
#include "base/Cp1250.h"
#include "rules/FieldChecks.h"
#include "rules/LineForm.h"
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

// A line of the wrong length, and one with the wrong tag.
constexpr std::string_view kWrongLength =
    "Kontrolní program očekává koncovou větu!\r\n"
    "Poslední řádek souboru musí mít přesně 48 znaků\r\n"
    "a musí být ukončen jedním odřádkováním. Např.\r\n"
    "KZ:00000010000000000001000000000000000000000000"_w1250;
constexpr FixedForm kForm = {kLength, kTag, Rule::K2, kWrongLength, Rule::K3, "Koncová věta nezačíná znaky KZ:"_w1250};

// A control value: a number or a sum of the credit or the debit items. Its
// messages are put together from what it is and whose it is.
struct ControlField {
    Field field;
    Rule nonDigitRule;
    Rule mismatchRule;
    bool sum;
    bool credit;

    std::string_view What() const { return sum ? "součtu"_w1250 : "počtu"_w1250; }
    std::string_view WhatCapital() const { return sum ? "Součet"_w1250 : "Počet"_w1250; }
    std::string_view Whose() const { return credit ? "kreditních"_w1250 : "debetních"_w1250; }
};

constexpr ControlField kControls[] = {
    {kControlFields[0], Rule::KN1, Rule::KM1, false, true},
    {kControlFields[1], Rule::KN2, Rule::KM2, true, true},
    {kControlFields[2], Rule::KN3, Rule::KM3, false, false},
    {kControlFields[3], Rule::KN4, Rule::KM4, true, false},
};

std::string NonDigitMessage(const ControlField& control) {
    return std::string("V koncové větě je v "_w1250) + std::string(control.What()) + " " +
           std::string(control.Whose()) + std::string(" položek nenumerický znak."_w1250) +
           std::string("\r\nPrvní nečíselný znak je v opisu dat označen vykřičníkem."_w1250);
}

std::string MismatchMessage(const ControlField& control, std::string_view total) {
    return std::string(control.WhatCapital()) + " " + std::string(control.Whose()) +
           std::string(" položek v souboru ("_w1250) + std::string(total) + std::string(") neodpovídá "_w1250) +
           std::string(control.What()) + std::string(",\r\nkterý je uveden v koncové větě."_w1250);
}

}  // namespace

void CheckTrailer(std::string_view line, const FileTotals& totals, FaultSink& sink) {
    // A complete trailer record at the very end of the data, without its
    // line end, is 47 bytes long.
    if (static_cast<int>(line.size()) == kLength - 1) {
        sink.AddError(Rule::K1, "Pravděpodobně chybí odřádkování za koncovou větou souboru."_w1250, 0,
                      static_cast<int>(line.size()));
        return;
    }
    if (!HasFixedForm(line, kForm, sink)) return;

    for (std::size_t i = 0; i < std::size(kControls); ++i) {
        const ControlField& control = kControls[i];
        if (!HasOnlyDigits(line, control.field, control.nonDigitRule, NonDigitMessage(control), sink)) continue;
        // Totals that missed a record say nothing about the trailer.
        if (!totals.valid) continue;
        const std::int64_t fileTotal = ControlTotal(totals.totAll, i);
        if (DigitsValue(FieldOf(line, control.field)) == fileTotal) continue;
        const std::string total = control.sum ? FormatAmount(fileTotal) : FormatCount(fileTotal);
        sink.AddError(control.mismatchRule, MismatchMessage(control, TrimBlanks(total)), control.field.column,
                      control.field.width);
    }
}

}  // namespace lorvik::rules
