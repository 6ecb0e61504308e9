// The company-name line "NP:": the tag and a name of 1 to 20 characters.
#include "engine/CharTables.h"
#include "engine/Cp1250.h"
#include "engine/DataChecker.h"
#include "rules/FieldChecks.h"

namespace lorvik {

void CDataChecker::CheckCompanyName() {
    const std::string_view line = m_strLine;
    const int nLength = static_cast<int>(line.size());

    if (nLength < 5) {
        AddError(Rule::P1,
                 "Název podniku je příliš krátký!\r\n"
                 "Druhý řádek v souboru musí mít více než 4 znaky. Např.\r\nNP:Š"_w1250,
                 0, nLength);
        return;
    }
    // With the read limit of 24 a missing CR means a name of more than 20
    // characters, or a last line of the data without a line end.
    if (line[nLength - 1] != '\r') {
        AddError(Rule::P2,
                 "Název podniku je příliš dlouhý!\r\n"
                 "Délka druhého řádku v souboru může být maximálně 23 znaků. Příklad nejdelšího názvu\r\n"
                 "NP:ŠPUNTANA012345678901"_w1250,
                 nLength - 1, 1);
        return;
    }
    if (line.compare(0, 3, "NP:") != 0) {
        AddError(Rule::P3, "Název podniku nezačíná znaky NP:"_w1250, 0, 3);
    }
    const int nBad = FindDisallowed(line, 3);
    if (nBad != kNoColumn) {
        AddError(Rule::P4,
                 "V názvu podniku je jeden nebo více nepřípustných znaků.\r\n"
                 "První je v opisu dat označen vykřičníkem."_w1250,
                 nBad, 1);
    }

    // Only spaces count as blanks to trim, first at the end, then at the start.
    std::string_view name = std::string_view(line).substr(3, static_cast<std::size_t>(nLength - 4));
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    if (name.empty()) {
        AddError(Rule::P5, "Název podniku musí obsahovat i jiné znaky než mezery."_w1250, 3, nLength - 4);
    }
    m_strCompanyName.clear();
    for (char c : name) m_strCompanyName += static_cast<char>(kCp852ToCp1250[static_cast<unsigned char>(c)]);
}

}  // namespace lorvik
