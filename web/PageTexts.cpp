/*
 * Merges two sources of words into one JSON object and fills templates from it. Texts() takes the
 * words shared with the program and the page's own table, both in Windows-1250, and converts them
 * to UTF-8, so the code after it deals with one encoding. PageTextsJson prints that object, while
 * FillPageTemplate and FillManifestTemplate run the same FillTemplate over it and differ only in
 * the escaping they hand in. The object is built anew for each call and nothing is kept between
 * calls, so their order does not matter.
 */
#include "web/PageTexts.h"

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Cp1250.h"
#include "base/TextCodec.h"
#include "engine/ProgramTexts.h"
#include "engine/Protocol.h"
#include "rules/Totals.h"

namespace lorvik::web {

namespace {

// One row of the page's own table, both views pointing at string literals. A text with letters
// beyond ASCII needs the _w1250 suffix: Texts() decodes the bytes as Windows-1250, and a plain
// literal would bring in the bytes of the source's encoding instead. Single braces such as {count}
// are left for the page's script; only double braces mean something to FillTemplate, and those
// stand in the templates, not here.
struct PageText {
    std::string_view key;
    std::string_view text;  // Windows-1250
};

// The page's own words, which the program has no counterpart of.
// clang-format off
constexpr std::array kOwnTexts = std::to_array<PageText>({
    {"pageTitle",           "Lorvik – kontrola datového souboru"_w1250},
    {"appName",             "Lorvik"},
    {"appDescription",      "Kontrola datových souborů s platebními příkazy v tomto počítači, i bez připojení k síti."_w1250},
    {"privacyNote",         "Soubor se kontroluje jen v tomto počítači; nikam se neodesílá."_w1250},
    {"dataFileHeading",     "Datový soubor"_w1250},
    {"fileInputLabel",      "Datový soubor (nnnnnnnn.nnA) a jeho pokračovací soubory"_w1250},
    {"dropHint",            "nebo soubory přetáhněte sem"_w1250},
    {"chosenFiles",         "Vybráno: {names}"_w1250},
    {"checkDate",           "Den kontroly"},
    {"progressLabel",       "Průběh kontroly"_w1250},
    {"noticesLabel",        "Upozornění"_w1250},
    {"unknownError",        "neznámá chyba"_w1250},
    {"fileUnreadable",      "soubor {name} nelze přečíst; byl možná po výběru změněn, přesunut nebo smazán. Vyberte jej prosím znovu."_w1250},
    {"workerFailed",        "kontrolní program se neočekávaně ukončil. Zkuste kontrolu spustit znovu."_w1250},
    {"notJoined",           "Tyto soubory nebyly ke kontrolovaným datům připojeny: {names}"_w1250},
    {"verdictInOrder",      "Data jsou v pořádku: záznamů {records}; úhrady {count11} za {sum11}, inkasa {count32} za {sum32}."_w1250},
    {"verdictFaults",       "V datech je chyb: {count}. První je na řádku {line} v poli {field} (sloupec {column})."_w1250},
    {"verdictFaultsFields", "V datech je chyb: {count}. První je na řádku {line} v polích {fields} (od sloupce {column})."_w1250},
    {"verdictFaultsLine",   "V datech je chyb: {count}. První se týká celého řádku {line}: {message}"_w1250},
    {"verdictFaultsNoField","V datech je chyb: {count}. První je na řádku {line}, ve sloupci {column}."_w1250},
    {"verdictFailed",       "Kontrolu nelze provést: {reason}"_w1250},
    {"checkDay",            "Den kontroly: {day}"},
    {"saveKey",             "u"},
    {"addVolumeHint",       "Ano: přidat pokračovací soubor. Ne: zkontrolovat data tak, jak jsou."_w1250},
    {"engineFailed",        "Kontrolní program nelze načíst. Obnovte prosím stránku; bez připojení k síti se načte jen tehdy, když už byla v tomto prohlížeči otevřena."_w1250},
    {"continuationHeading", "Pokračovací soubor"_w1250},
    {"addVolume",           "Přidat pokračovací soubor…"_w1250},
    {"asItStands",          "Zkontrolovat data tak, jak jsou"},
    {"protocolHeading",     "Protokol"},
    {"saveProtocol",        "Uložit protokol (.txt)"_w1250},
    {"protocolTextLabel",   "Text protokolu"},
    {"protocolFileName",    "protokol"},
    {"faultsHeading",       "Chyby v datech"},
    {"faultColumn",         "Chyba"},
    {"lineColumn",          "Řádek"_w1250},
    {"columnColumn",        "Sloupec"},
    {"codeColumn",          "Kód"_w1250},
    {"faultCount",          "Nalezeno chyb: {count}."},
    {"faultCountListed",    "Nalezeno chyb: {count}; vypsáno prvních {listed}."_w1250},
    {"faultHint",           "Vyberte chybu: ukáže se její řádek rozložený na pole."_w1250},
    {"fieldsCaption",       "Řádek {line} po polích"_w1250},
    {"fieldColumn",         "Pole"},
    {"columnsColumn",       "Sloupce"},
    {"valueColumn",         "Hodnota"},
    {"linesAroundLabel",    "Okolní řádky"_w1250},
    {"linesLoading",        "Načítám okolní řádky…"_w1250},
    {"linesUnreadable",     "Okolní řádky nelze načíst."_w1250},
    {"valuesHeading",       "Hlavička a rekapitulace"_w1250},
    {"recapRowColumn",      "Kategorie"},
    {"chartCaption",        "Úhrady a inkasa podle kategorií (součty v Kč)"_w1250},
    {"chartPayments",       "Úhrady: {amount}"_w1250},
    {"chartCollections",    "Inkasa: {amount}"},
    {"legendPayments",      "úhrady"_w1250},
    {"legendCollections",   "inkasa"},
    {"explainHeading",      "Co pravidla očekávají"_w1250},
    {"showBasisLine",       "Ukázat řádek {line}"_w1250},
    {"basisLineLabel",      "Řádek {line}, z něhož očekávání plyne; jeho sloupce {columns} jsou vyznačeny"_w1250},
    {"expectedColumn",      "Má být"_w1250},
    {"expectedValue",       "má být: {value}"_w1250},
    {"pairColumn",          "Nalezeno / má být"_w1250},
    {"timesColumn",         "Počet"_w1250},
    {"groupTimes",          "{count}× (řádky {first}–{last})"_w1250},
    {"faultCountGrouped",   "Nalezeno chyb: {count}; shodné chyby (stejné pravidlo, sloupec a dvojice nalezeno / má být) jsou v seznamu sloučeny do jednoho řádku."_w1250},
    {"diagnosesHeading",    "Pravděpodobná příčina chyb"_w1250},
    {"verdictExpected",     "{verdict} {expected}"},
    {"correctionsHeading",  "Opravený soubor"},
    {"correctionsNote",     "Vybraný soubor se nemění: opravená kopie vznikne jen v tomto počítači a před nabídnutím se znovu zkontroluje."_w1250},
    {"correctionsSafe",     "Bezpečné opravy, které význam dat nezmění, budou provedeny vždy."_w1250},
    {"correctionsConfirm",  "Opravy k potvrzení (mohou změnit význam dat):"_w1250},
    {"confirmTimes",        "{words} ({count}×)"_w1250},
    {"confirmAccept",       "Varování jsem přečetl(a) a chci provést i opravy k potvrzení"_w1250},
    {"confirmNeeded",       "Nabízejí se jen opravy k potvrzení: nejprve zaškrtněte, že jste varování přečetli."_w1250},
    {"makeCopy",            "Stáhnout opravený soubor"_w1250},
    {"copyMaking",          "Vytvářím a kontroluji opravený soubor…"_w1250},
    {"copyVerdict",         "Kontrola opraveného souboru: {verdict}"_w1250},
    {"copyFailed",          "Opravený soubor se nepodařilo vytvořit."_w1250},
    {"copyDownload",        "Stáhnout opravený soubor {name}"_w1250},
});
// clang-format on

// The access key of a button's text as the page gives it to the button
// (its accesskey); empty where the text has none.
std::string AccessKeyAttribute(std::string_view text) {
    // AccessKeyOf reports a missing key as '\0'. That case must be caught, because std::string(1,
    // '\0') would be a string of one NUL byte, not an empty one.
    const char key = AccessKeyOf(text);
    return key == '\0' ? std::string() : std::string(1, key);
}

// The words the page shares with the program, from the tables the program
// itself takes them from.
std::vector<std::pair<std::string_view, std::string>> SharedTexts() {
    // The button texts carry their access key inside them, so a button gives two entries: the
    // words without the key and the key alone. The keys are views of literals and the texts are
    // owned strings, so the result may outlive this call. The column titles are taken by position:
    // 0 and 1 are the count and sum of payments, 2 and 3 those of collections.
    return {
        {"informationTitle", std::string(NoticeTitle(MsgIcon::Information))},
        {"warningTitle", std::string(NoticeTitle(MsgIcon::Warning))},
        {"questionTitle", std::string(NoticeTitle(MsgIcon::Question))},
        {"checkButton", WithoutAccessKey(kCheckButtonText)},
        {"cancelButton", WithoutAccessKey(kCancelButtonText)},
        {"printButton", WithoutAccessKey(kPrintButtonText)},
        {"yesButton", WithoutAccessKey(kYesButtonText)},
        {"noButton", WithoutAccessKey(kNoButtonText)},
        {"checkKey", AccessKeyAttribute(kCheckButtonText)},
        {"cancelKey", AccessKeyAttribute(kCancelButtonText)},
        {"printKey", AccessKeyAttribute(kPrintButtonText)},
        {"yesKey", AccessKeyAttribute(kYesButtonText)},
        {"noKey", AccessKeyAttribute(kNoButtonText)},
        {"totalLabel", std::string(kTotalLabel)},
        {"checking", std::string(kCheckingText)},
        {"cancelled", std::string(kCancelledText)},
        {"recapitulation", std::string(kRecapitulationTitle)},
        {"faultDescription", std::string(kFaultDescriptionLabel)},
        {"paymentCount", std::string(kRecapColumnTitles[0])},
        {"paymentSum", std::string(kRecapColumnTitles[1])},
        {"collectionCount", std::string(kRecapColumnTitles[2])},
        {"collectionSum", std::string(kRecapColumnTitles[3])},
    };
}

// Gathers both sources into one object. The ordered variant keeps the order of insertion, so the
// printed JSON follows the two tables, shared words first, and the same tables give the same
// output.
nlohmann::ordered_json Texts() {
    nlohmann::ordered_json texts = nlohmann::ordered_json::object();
    // The conversion has to happen before a text enters the object, since dump() throws on a
    // string that is not valid UTF-8.
    for (const auto& [key, text] : SharedTexts()) texts[std::string(key)] = Cp1250ToUtf8(text);
    // Runs second, so a key present in both tables would end up with the page's own text, without
    // any error; a new key must therefore differ from those in SharedTexts().
    for (const PageText& own : kOwnTexts) texts[std::string(own.key)] = Cp1250ToUtf8(own.text);
    return texts;
}

// Works byte by byte on UTF-8, which is sound because the bytes of a multi-byte character are 0x80
// or above and cannot equal one of the four ASCII characters replaced here. As the result is built
// separately, an ampersand just written is not escaped again: "a<b" becomes "a&lt;b". Escaping the
// double quote lets a text stand inside a double-quoted attribute as well as between tags.
std::string EscapedForHtml(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// Lets the JSON library do the escaping and takes off the quotes it puts around the string, so the
// template has to supply its own quotes around the {{key}}.
std::string EscapedForJson(std::string_view text) {
    const std::string quoted = nlohmann::json(std::string(text)).dump();
    // The dump of a string has at least its two quotes, so the subtraction cannot wrap. For a"b
    // the dump is "a\"b", 6 characters, and the middle 4 are returned; an empty text gives 2 - 2 =
    // 0 characters.
    return quoted.substr(1, quoted.size() - 2);
}

// Copies the template in one pass from left to right and puts an escaped text in place of each
// {{key}}. Only the inserted text goes through escape; the template's own markup is copied
// unchanged. In "<h1>{{appName}}</h1>" open is 4 and close is 13, the key is the 7 characters from
// 6, and the search goes on at 15.
template <typename Escape>
std::string FillTemplate(std::string_view text, Escape escape) {
    const nlohmann::ordered_json texts = Texts();
    std::string filled;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t open = text.find("{{", pos);
        // Without a further "{{" the count is npos, which takes the whole rest of the template;
        // the next line then returns. This is the loop's only way out apart from the exceptions.
        filled += text.substr(pos, open == std::string_view::npos ? std::string_view::npos : open - pos);
        if (open == std::string_view::npos) return filled;
        const std::size_t close = text.find("}}", open + 2);
        // The exception ends the build step with exit code 1. PageTextsMain fills a template
        // before it opens the output for it, so a failure here does not leave that output half
        // written.
        if (close == std::string_view::npos) throw std::invalid_argument("{{ without }} in the page");
        // The key is taken exactly as it stands between the braces: "{{ appName }}" with blanks
        // would look for a key with blanks and fail below, as would an empty "{{}}".
        const std::string key(text.substr(open + 2, close - open - 2));
        // Checked first so that the message names the missing key, instead of the library's own
        // exception coming out of at().
        if (!texts.contains(key)) throw std::invalid_argument("no page text " + key);
        filled += escape(texts.at(key).get<std::string>());
        // Continues behind the closing braces in the template, not in the filled text, so an
        // inserted text is not searched for keys and cannot start an endless replacement.
        pos = close + 2;
    }
}

}  // namespace

// Indented by two spaces. PageTextsMain places the result as it is inside Object.freeze( ), so it
// must remain a single expression with nothing before or after it.
std::string PageTextsJson() { return Texts().dump(2); }

// The texts arrive here in UTF-8, so the template should be UTF-8 too; its bytes are copied
// without conversion.
std::string FillPageTemplate(std::string_view html) { return FillTemplate(html, EscapedForHtml); }

// Non-ASCII letters stay as UTF-8, since dump() escapes them only when asked to; quotes,
// backslashes and control characters are escaped.
std::string FillManifestTemplate(std::string_view json) { return FillTemplate(json, EscapedForJson); }

}  // namespace lorvik::web
