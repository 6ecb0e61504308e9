// The company-name line "NP:": the tag and a name of 1 to 20 characters.
#include "base/CharTables.h"
#include "base/Cp1250.h"
#include "rules/FieldChecks.h"
#include "rules/LineForm.h"
#include "rules/LineRules.h"
#include "rules/RecordLayout.h"

namespace lorvik::rules {

namespace {
constexpr std::string_view kTooShort =
    "Název podniku je příliš krátký!\r\n"
    "Druhý řádek v souboru musí mít více než 4 znaky. Např.\r\nNP:Š"_w1250;
}  // namespace

void CheckCompanyName(std::string_view line, HeaderValues& values, FaultSink& sink) {
    const int lengthInBytes = static_cast<int>(line.size());

    if (!HasRoomForText(line, Rule::P1, kTooShort, sink)) return;
    // With the read limit of 24 a missing CR means a name of more than 20
    // characters, or a last line of the data without a line end.
    if (line[lengthInBytes - 1] != '\r') {
        sink.AddError(Rule::P2,
                      "Název podniku je příliš dlouhý!\r\n"
                      "Délka druhého řádku v souboru může být maximálně 23 znaků. Příklad nejdelšího názvu\r\n"
                      "NP:ŠPUNTANA012345678901"_w1250,
                      lengthInBytes - 1, 1);
        return;
    }
    if (line.compare(0, companyName::kTag.size(), companyName::kTag) != 0) {
        sink.AddError(Rule::P3, "Název podniku nezačíná znaky NP:"_w1250, 0, 3);
    }
    const int bad = FindDisallowed(line, companyName::kName);
    if (bad != kNoColumn) {
        sink.AddError(Rule::P4,
                      "V názvu podniku je jeden nebo více nepřípustných znaků.\r\n"
                      "První je v opisu dat označen vykřičníkem."_w1250,
                      bad, 1);
    }

    // Only spaces count as blanks to trim, first at the end, then at the start.
    std::string_view name = line.substr(companyName::kName, static_cast<std::size_t>(lengthInBytes - 4));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    if (name.empty()) {
        sink.AddError(Rule::P5, "Název podniku musí obsahovat i jiné znaky než mezery."_w1250, 3, lengthInBytes - 4);
    }
    values.companyName.clear();
    for (char c : name) values.companyName += static_cast<char>(kCp852ToCp1250[static_cast<unsigned char>(c)]);
}

}  // namespace lorvik::rules
