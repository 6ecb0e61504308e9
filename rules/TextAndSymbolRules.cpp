// The text line "TE:" after every transaction record and the optional symbol
// lines "VK:", "VS:" and "SS:" after it. Only their form is judged.
#include <algorithm>
#include <cstring>

#include "base/Cp1250.h"
#include "rules/FieldChecks.h"
#include "rules/LineForm.h"
#include "rules/LineRules.h"
#include "rules/RecordLayout.h"

namespace lorvik::rules {

namespace {

// The messages of a symbol line name the symbol and show its tag. They are
// put together only for a fault, away from the check of a sound line.
[[gnu::noinline, gnu::cold]] std::string SymbolTooShort(const std::string& name, const std::string& tag) {
    return name + std::string("\r\nŘádek musí začínat znaky "_w1250) + tag +
           std::string(" a musí mít délku nejméně 4 znaky. Např.\r\n"_w1250) + tag + "4";
}

[[gnu::noinline, gnu::cold]] std::string SymbolTagExpected(const std::string& tag) {
    return std::string("Očekávám řádek začínající znaky "_w1250) + tag + std::string(". Např.\r\n"_w1250) + tag +
           "0123";
}

[[gnu::noinline, gnu::cold]] std::string SymbolTooLong(const std::string& name, const std::string& tag) {
    return name + std::string(" je příliš dlouhý!\r\n"_w1250) +
           std::string("Délka řádku může být maximálně 13 znaků. Příklad nejdelšího řádku:\r\n"_w1250) + tag +
           "0123456789";
}

[[gnu::noinline, gnu::cold]] std::string SymbolNotDigits(const std::string& name) {
    return name + std::string(
                      "\r\nV položce musí být pouze čísla.\r\n"
                      "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250);
}

constexpr std::string_view kTextTooShort =
    "Očekávám řádek s textací.\r\n"
    "Řádek musí začínat znaky TE: a musí mít délku nejméně 4 znaky. Např.\r\nTE:M"_w1250;

}  // namespace

void CheckTextLine(std::string_view line, FaultSink& sink) {
    const int lengthInBytes = static_cast<int>(line.size());

    if (!HasRoomForText(line, Rule::T1, kTextTooShort, sink)) return;
    if (std::memcmp(line.data(), kTextLineTag.data(), kTextLineTag.size()) != 0) {
        sink.AddError(Rule::T2, "Očekávám řádek s textací, který musí začínat znaky TE:. Např.\r\nTE:MZDA"_w1250, 0, 3);
    }
    if (line[lengthInBytes - 1] != '\r') {
        sink.AddError(Rule::T3,
                      "Textace je příliš dlouhá!\r\n"
                      "Délka řádku může být maximálně 20 znaků. Příklad nejdelší textace\r\n"
                      "TE:MZDA0123012345678"_w1250,
                      lengthInBytes - 1, 1);
        return;
    }
    const int bad = FindDisallowed(line, 3);
    if (bad != kNoColumn) {
        sink.AddError(Rule::T4,
                      "V textaci je jeden nebo více nepřípustných znaků.\r\n"
                      "První je v opisu dat označen vykřičníkem."_w1250,
                      bad, 1);
    }
}

void CheckSymbolLine(std::string_view line, const std::string& name, const std::string& tag, FaultSink& sink) {
    const int lengthInBytes = static_cast<int>(line.size());
    // The line is read with the record limit; a symbol line is judged on its
    // first 14 bytes.
    const int judged = std::min(lengthInBytes, kSymbolLineLimit);

    if (line.size() < 5) {
        sink.AddError(Rule::S1, SymbolTooShort(name, tag), 0, lengthInBytes);
        return;
    }
    if (tag.size() != 3 || std::memcmp(line.data(), tag.data(), 3) != 0) {
        sink.AddError(Rule::S2, SymbolTagExpected(tag), 0, 3);
    }
    if (line[judged - 1] != '\r') {
        sink.AddError(Rule::S3, SymbolTooLong(name, tag), judged - 1, 1);
        return;
    }
    const int bad = FindNonDigit(line, 3, judged - 4);
    if (bad != kNoColumn) {
        sink.AddError(Rule::S4, SymbolNotDigits(name), bad, 1);
    }
}

}  // namespace lorvik::rules
