// The texts of Cp852Texts.h, written in UTF-8 here so that they can be read
// in the source, and turned into CP852 bytes once, when the program starts.
#include "tools/generator/Cp852Texts.h"

#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace lorvik::gen {

namespace {

// The Czech letters of the texts below, UTF-8 and their CP852 bytes; all of
// them are letters the check admits in names and texts.
constexpr std::pair<std::string_view, unsigned char> kCp852Letters[] = {
    {"Á", 0xB5}, {"Č", 0xAC}, {"Ď", 0xD2}, {"É", 0x90}, {"Ě", 0xB7}, {"Í", 0xD6}, {"Ň", 0xD5}, {"Ó", 0xE0}, {"Ř", 0xFC},
    {"Š", 0xE6}, {"Ť", 0x9B}, {"Ú", 0xE9}, {"Ů", 0xDE}, {"Ý", 0xED}, {"Ž", 0xA6}, {"á", 0xA0}, {"č", 0x9F}, {"ď", 0xD4},
    {"é", 0x82}, {"ě", 0xD8}, {"í", 0xA1}, {"ň", 0xE5}, {"ó", 0xA2}, {"ř", 0xFD}, {"š", 0xE7}, {"ť", 0x9C}, {"ú", 0xA3},
    {"ů", 0x85}, {"ý", 0xEC}, {"ž", 0xA7}, {"ö", 0x94}, {"ü", 0x81}, {"ä", 0x84},
};

std::string ToCp852(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        bool found = false;
        for (const auto& [letter, byte] : kCp852Letters) {
            if (utf8.substr(i, letter.size()) == letter) {
                out += static_cast<char>(byte);
                i += letter.size();
                found = true;
                break;
            }
        }
        if (!found) throw std::logic_error("letter without a CP852 byte in a generator text");
    }
    return out;
}

std::vector<std::string> ToCp852All(std::initializer_list<std::string_view> texts) {
    std::vector<std::string> out;
    for (std::string_view t : texts) out.push_back(ToCp852(t));
    return out;
}

}  // namespace

const std::vector<std::string> kCompanyNames = ToCp852All({
    "ŠKODA STROJÍRNY",
    "Pekárna U Mlýna",
    "ZELENINA DVOŘÁK",
    "Stavby Čech s.r.o.",
    "ŽELEZÁŘSTVÍ NOVÁK",
    "Mlékárna Ústí a.s.",
    "TĚŽBA ŠTĚRKU, k.s.",
    "Účetnictví Růžička",
    "DŘEVO-ŤUKAL",
    "Nábytek Ďurica",
    "Lázně Bělohrad",
    "Müller & Söhne",
    "Q",
    "Rybářství Třeboň",
});

const std::vector<std::string> kTextWords = ToCp852All({
    "MZDA",
    "NÁJEMNÉ",
    "FAKTURA",
    "ZÁLOHA",
    "POJIŠTĚNÍ",
    "SPLÁTKA ÚVĚRU",
    "Elektřina",
    "Vodné a stočné",
    "DOPRAVA",
    "Příspěvek",
    "ODMĚNA",
    "Nákup zboží",
    "DPH",
    "Úrok",
    "Členský poplatek",
    "VRATKA",
    "Služby 1/2",
    "Oprava č. 7",
});

}  // namespace lorvik::gen
