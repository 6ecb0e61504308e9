// The text line "TE:" after every transaction record and the optional symbol
// lines "VK:", "VS:" and "SS:" after it. Only their form is judged.
#include <algorithm>
#include <cstring>

#include "engine/Cp1250.h"
#include "engine/DataChecker.h"
#include "rules/FieldChecks.h"
#include "rules/SoundLines.h"

namespace lorvik {

namespace {

// The messages of a symbol line name the symbol and show its tag. They are
// put together only for a fault, away from the check of a sound line.
[[gnu::noinline, gnu::cold]] std::string SymbolTooShort(const std::string& strName, const std::string& strTag) {
    return strName + std::string("\r\nŘádek musí začínat znaky "_w1250) + strTag +
           std::string(" a musí mít délku nejméně 4 znaky. Např.\r\n"_w1250) + strTag + "4";
}

[[gnu::noinline, gnu::cold]] std::string SymbolTagExpected(const std::string& strTag) {
    return std::string("Očekávám řádek začínající znaky "_w1250) + strTag + std::string(". Např.\r\n"_w1250) +
           strTag + "0123";
}

[[gnu::noinline, gnu::cold]] std::string SymbolTooLong(const std::string& strName, const std::string& strTag) {
    return strName + std::string(" je příliš dlouhý!\r\n"_w1250) +
           std::string("Délka řádku může být maximálně 13 znaků. Příklad nejdelšího řádku:\r\n"_w1250) + strTag +
           "0123456789";
}

[[gnu::noinline, gnu::cold]] std::string SymbolNotDigits(const std::string& strName) {
    return strName + std::string("\r\nV položce musí být pouze čísla.\r\n"
                                 "První nečíselný znak je v opisu dat označen vykřičníkem."_w1250);
}

}  // namespace

void CDataChecker::CheckTextLine() {
    const std::string_view line = m_strLine;
    const int nLength = static_cast<int>(line.size());

    if (nLength < 5) {
        AddError(Rule::T1,
                 "Očekávám řádek s textací.\r\n"
                 "Řádek musí začínat znaky TE: a musí mít délku nejméně 4 znaky. Např.\r\nTE:M"_w1250,
                 0, nLength);
        return;
    }
    if (std::memcmp(line.data(), "TE:", 3) != 0) {
        AddError(Rule::T2, "Očekávám řádek s textací, který musí začínat znaky TE:. Např.\r\nTE:MZDA"_w1250, 0, 3);
    }
    if (line[nLength - 1] != '\r') {
        AddError(Rule::T3,
                 "Textace je příliš dlouhá!\r\n"
                 "Délka řádku může být maximálně 20 znaků. Příklad nejdelší textace\r\n"
                 "TE:MZDA0123012345678"_w1250,
                 nLength - 1, 1);
        return;
    }
    // A text line read with its limit fits in two vectors; the scan does not
    // depend on the text's length, which varies from line to line.
    const int nLast = nLength - 1;
    const int nBad = nLast <= 32 ? block::FindDisallowedIn<2>(m_strLine.data(), 3, nLast) : FindDisallowed(line, 3);
    if (nBad != kNoColumn) {
        AddError(Rule::T4,
                 "V textaci je jeden nebo více nepřípustných znaků.\r\n"
                 "První je v opisu dat označen vykřičníkem."_w1250,
                 nBad, 1);
    }
}

void CDataChecker::CheckSymbolLine(const std::string& strName, const std::string& strTag) {
    const std::string_view line = m_strLine;
    const int nLength = static_cast<int>(line.size());
    // The line is read with the record limit; a symbol line is judged on its
    // first 14 bytes.
    const int nJudged = std::min(nLength, kSymbolLineLimit);

    if (nLength < 5) {
        AddError(Rule::S1, SymbolTooShort(strName, strTag), 0, nLength);
        return;
    }
    if (strTag.size() != 3 || std::memcmp(line.data(), strTag.data(), 3) != 0) {
        AddError(Rule::S2, SymbolTagExpected(strTag), 0, 3);
    }
    if (line[nJudged - 1] != '\r') {
        AddError(Rule::S3, SymbolTooLong(strName, strTag), nJudged - 1, 1);
        return;
    }
    const int nBad = block::FindNonDigitIn<1>(m_strLine.data(), 3, nJudged - 1);  // nJudged <= 14
    if (nBad != kNoColumn) {
        AddError(Rule::S4, SymbolNotDigits(strName), nBad, 1);
    }
}

}  // namespace lorvik
