// The Czech words of explanations and diagnoses. Every word is in the table
// kWords below; the functions only put its pieces together with the values
// of the explanation. The data's bytes are CP852 and are shown as the
// Windows-1250 characters they stand for.
#include "engine/ExplainTexts.h"

#include <algorithm>
#include <cstdio>

#include "base/CharTables.h"
#include "base/Cp1250.h"

namespace lorvik {

namespace {

// A row of the tables below, which Lookup searches by key. The keys come from elsewhere, from
// KeyOf or from the strings an explanation carries, so a key changed on one side only is no longer
// found and its words drop out.
struct NamedText {
    std::string_view key;
    std::string_view text;
};

// clang-format off
struct Words {
    // The pieces carry their own blanks and punctuation at the edges, because the functions join
    // them without adding any: "řádek o délce " + "5" + " znaků" + ", zakončený CR". A blank
    // trimmed here runs two words together in the output.
    std::string_view found = "Nalezeno: "_w1250;
    std::string_view expected = "Má být: "_w1250;
    std::string_view allowed = "Přípustné: "_w1250;
    std::string_view notAllowed = "Přípustné je cokoli kromě: "_w1250;
    std::string_view basis = "Základ: "_w1250;
    std::string_view nothing = "nic (data zde končí)"_w1250;
    std::string_view number = "číslo "_w1250;
    std::string_view lineOf = "řádek o délce "_w1250;
    std::string_view characterOne = " znak"_w1250;
    std::string_view characterFew = " znaky"_w1250;
    std::string_view characterMany = " znaků"_w1250;
    std::string_view endNone = ", bez konce řádku"_w1250;
    std::string_view endCr = ", zakončený CR"_w1250;
    std::string_view endCrLf = ", zakončený CR LF"_w1250;
    std::string_view surplusBlanks = "; navíc jsou jen mezery"_w1250;
    std::string_view rangeTo = " až "_w1250;
    std::string_view dash = "–"_w1250;
    std::string_view lengthFrom = "délka "_w1250;
    std::string_view lengthExactly = "délka přesně "_w1250;
    std::string_view lengthAtMost = "délka nejvýše "_w1250;
    std::string_view lengthAtLeast = "délka nejméně "_w1250;
    std::string_view relationFor = "pro "_w1250;
    std::string_view formatTable = "tabulka formátu: "_w1250;
    std::string_view anyFormatTable = "pevná tabulka formátu"_w1250;
    std::string_view inHeader = " v úvodní větě, řádek "_w1250;
    std::string_view inLine = "řádek "_w1250;
    std::string_view columnsWord = ", sloupce "_w1250;
    std::string_view columnWord = ", sloupec "_w1250;
    std::string_view byRecords = "podle záznamů: "_w1250;
    std::string_view sumWord = ", součet "_w1250;
    std::string_view currency = " Kč"_w1250;
    std::string_view uncountedOne = "; nezapočten záznam na řádku "_w1250;
    std::string_view uncountedMany = "; nezapočteny záznamy na řádcích "_w1250;
    std::string_view checkDay = "den kontroly "_w1250;
    std::string_view poolingAccount = "sběrný účet "_w1250;
    std::string_view weights = "Váhy "_w1250;
    std::string_view ofDigits = " číslic "_w1250;
    std::string_view weightedSum = " dávají vážený součet "_w1250;
    std::string_view remainderOf = "; zbytek po dělení "_w1250;
    std::string_view remainderIs = " je "_w1250;
    std::string_view remainderMust = ", má být "_w1250;
    std::string_view digitUnknown = ". Kterou číslici opravit, nelze určit: číslice, která jen projde kontrolou, by chybu skryla."_w1250;
    std::string_view hint = "Nápověda (jen odhad, pravidla ji neurčují): "_w1250;
    std::string_view causedOne = "Tato chyba plyne z chyby na řádku "_w1250;
    std::string_view causedMany = "Tato chyba plyne z chyb na řádcích "_w1250;
    std::string_view fix = "Oprava ("_w1250;
    std::string_view fixSafe = "bezpečná oprava"_w1250;
    std::string_view fixConfirm = "oprava k potvrzení"_w1250;
    std::string_view fixClose = "): "_w1250;
    std::string_view trailerWarning = " Pozor: koncová věta přepočtená ze záznamů ztrácí svůj účel, kterým je zachytit ztracený nebo zdvojený záznam či chybějící díl souboru."_w1250;
    std::string_view arrow = " -> "_w1250;
    std::string_view unknownExpected = "?"_w1250;
    std::string_view firstAt = " Poprvé na řádku "_w1250;
    std::string_view atOffset = " (bajt "_w1250;
    std::string_view closeParen = ")."_w1250;
    std::string_view letters = " Znaků mimo povolená písmena CP852: "_w1250;
    std::string_view validAfter = ", po převodu z nich povolených: "_w1250;
    std::string_view paymentOne = " úhrada"_w1250;
    std::string_view paymentFew = " úhrady"_w1250;
    std::string_view paymentMany = " úhrad"_w1250;
    std::string_view collectionOne = " inkaso"_w1250;
    std::string_view collectionFew = " inkasa"_w1250;
    std::string_view collectionMany = " inkas"_w1250;
    std::string_view recordOne = " záznam"_w1250;
    std::string_view recordFew = " záznamy"_w1250;
    std::string_view recordMany = " záznamů"_w1250;
};
// One shared constant for all functions below. FoundToExpected also relies on the sizes of its
// allowed and notAllowed pieces to cut them off again.
inline constexpr Words kWords;

// The forms a field may have, by the key an explanation gives.
inline constexpr NamedText kForms[] = {
    {"digits", "jen číslice"_w1250},
    {"yymmdd", "datum ve tvaru RRMMDD"_w1250},
    {"yymm", "rok a měsíc ve tvaru RRMM"_w1250},
    {"text", "text z povolených znaků"_w1250},
    {"tag", "značka věty"_w1250},
    {"blanks", "jen mezery"_w1250},
};

// The tables of the format, by their keys.
inline constexpr NamedText kTables[] = {
    {"record_layout", "rozvržení vět"_w1250},
    {"record_sequence", "pořadí řádků souboru"_w1250},
    {"prefix_check_digits", "váhy kontrolní číslice předčíslí (modulo 11)"_w1250},
    {"account_check_digits", "váhy kontrolní číslice čísla účtu (modulo 11)"_w1250},
    {"symbol_check_digits", "váhy kontrolní číslice specifického symbolu (modulo 10)"_w1250},
    {"transaction_types", "typy transakce"_w1250},
    {"turnover_codes", "kódy obratu"_w1250},
    {"payment_turnover_codes", "kódy obratu úhrad"_w1250},
    {"collection_turnover_codes", "kódy obratu inkas"_w1250},
    {"turnover_code_relation", "vazba kódů obratu na sběrný účet"_w1250},
    {"forbidden_constant_symbols", "zakázané konstantní symboly"_w1250},
    {"agenda_table", "agendy účtů domácí banky"_w1250},
    {"collection_agendas", "agendy, pro které jsou povolena inkasa"_w1250},
    {"agenda_group_code", "vazba agenda – účtová skupina – kód obratu"_w1250},
    {"agenda_turnover_code", "vazba agenda – kód obratu"_w1250},
    {"type_district_agenda", "vazba typ transakce – okres – agenda"_w1250},
};

// What picks the row of a relation table, by its keys.
inline constexpr NamedText kRelationKeys[] = {
    {"agenda", "agendu"_w1250},
    {"agenda_digit", "číslici agendy"_w1250},
    {"account_group", "účtovou skupinu"_w1250},
    {"last_digit", "poslední číslici účtu"_w1250},
    {"digit_8", "8. číslici účtu"_w1250},
    {"transaction_type", "typ transakce"_w1250},
    {"district", "okres"_w1250},
    {"bank_code", "kód banky"_w1250},
    {"pooling_account", "sběrný účet"_w1250},
    {"payment_turnover_code", "kód obratu úhrad"_w1250},
    {"collection_turnover_code", "kód obratu inkas"_w1250},
};

// The fields of the header and company-name line, by the keys of the rules.
inline constexpr NamedText kFields[] = {
    {"crc_flag", "příznak CRC"_w1250},
    {"pooling_prefix", "předčíslí sběrného účtu"_w1250},
    {"pooling_account", "sběrný účet"_w1250},
    {"file_seq_no", "pořadové číslo souboru"_w1250},
    {"creation_date", "datum vytvoření"_w1250},
    {"period", "období"_w1250},
    {"company_number", "číslo firmy"_w1250},
    {"payment_turnover_code", "kód obratu úhrad"_w1250},
    {"collection_turnover_code", "kód obratu inkas"_w1250},
    {"name", "název firmy"_w1250},
};

// Keyed by KeyOf of the hint. Each text is the second half of a sentence: DescribeExplanation puts
// the words of kWords.hint before it and nothing after it, so the full stop belongs here.
inline constexpr NamedText kHints[] = {
    {"agenda_not_found", "z čísla účtu nelze zjistit agendu; pravděpodobně je číslo účtu chybně opsané."_w1250},
    {"record_expected", "na tomto místě se čekal běžný záznam (BZ:); řádek je nejspíš navíc, chybí, nebo je ve špatném pořadí."_w1250},
    {"check_digit_unknown", "která číslice je chybná, nelze z kontrolního součtu určit."_w1250},
    {"period_by_check_day", "přípustné měsíce období plynou ze dne kontroly."_w1250},
};

// Keyed by KeyOf of the fix reason and used for explanations and diagnoses alike. The texts follow
// "): " and so begin in lower case; they end with a full stop because only the trailer warning,
// which brings its own leading blank, may come after them.
inline constexpr NamedText kFixes[] = {
    {"trailer_line_end", "připojit konec řádku (CR LF) za koncovou větu na konci dat."_w1250},
    {"surplus_after_trailer", "odstranit znaky konce souboru, konce řádků a mezery za koncovou větou."_w1250},
    {"trailing_blanks", "odstranit mezery za koncem řádku pevné délky."_w1250},
    {"trailer_from_records", "zapsat do koncové věty počet a součet ze záznamů."_w1250},
    {"crc_flag_case", "zapsat příznak CRC velkým písmenem."_w1250},
    {"code_page", "převést písmena z jiné kódové stránky do CP852."_w1250},
    {"lf_line_ends", "změnit konce řádků LF na CR LF."_w1250},
    {"mistyped_tag", "opravit překlep ve značce věty; zbytek řádku má přesně tvar této věty."_w1250},
};

// The keys are those of kDiagnosisKeys. All texts but the last end in a colon and a blank, since
// DescribeDiagnosis appends the count and a full stop; no_trailer is a whole sentence and gets no
// count. A new kind has to fit one of these two shapes.
inline constexpr NamedText kDiagnoses[] = {
    {"lf_line_ends", "Řádky končí samotným LF místo CR LF, takže kontrola čte celý soubor jako jeden dlouhý řádek. Výskytů LF: "_w1250},
    {"cr_line_ends", "Řádky končí samotným CR bez LF; kontrola je čte správně, jen je soubor uložen jinak než obvykle. Řádků: "_w1250},
    {"utf8", "Písmena jsou zapsána v UTF-8 místo v kódové stránce CP852. Písmen v UTF-8: "_w1250},
    {"windows_1250", "Písmena jsou zřejmě zapsána ve Windows-1250 místo v kódové stránce CP852. Výskytů: "_w1250},
    {"iso_8859_2", "Písmena jsou zřejmě zapsána v ISO-8859-2 místo v kódové stránce CP852. Výskytů: "_w1250},
    {"byte_order_mark", "Data začínají značkou pořadí bajtů (BOM), kterou formát nezná. Výskytů: "_w1250},
    {"tabs", "V datech jsou tabulátory, které formát nepřipouští. Výskytů: "_w1250},
    {"no_trailer", "Data nekončí koncovou větou (KZ:): soubor je useknutý, nebo chybí jeho další díl."_w1250},
};
// clang-format on

std::string_view Lookup(std::span<const NamedText> table, std::string_view key) {
    // A plain walk through the table, the first match winning; the tables are short and need no
    // order.
    for (const NamedText& entry : table) {
        if (entry.key == key) return entry.text;
    }
    // An unknown key is no failure but an empty view. BasisWords, AllowedWords and their like test
    // for it and show the raw key or a general wording instead; the lookups of hints, fixes and
    // diagnoses just add nothing.
    return {};
}

std::string Number(std::int64_t value) { return std::to_string(value); }

// The data's bytes as the Windows-1250 characters they stand for, in
// quotes; a byte that is no text shows as its hex digits in brackets.
std::string Shown(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "\x84";  // „
    for (char c : bytes) {
        // Made unsigned first: where char is signed, a byte from 0x80 up would give a negative
        // index into the table and wrong hex digits.
        const auto b = static_cast<unsigned char>(c);
        if (IsTextByte(b)) {
            text += static_cast<char>(kCp852ToCp1250[b]);
        } else {
            // Two digits in every case, so the bytes stay countable: 0x07, if it is no text byte,
            // shows as [07].
            text += '[';
            text += kHex[b >> 4];
            text += kHex[b & 0x0F];
            text += ']';
        }
    }
    text += "\x93";  // “
    return text;
}

// Hundredths of a koruna, a decimal string, as "1 234,56 Kč".
std::string Amount(std::string_view hundredths) {
    // The amount stays a string throughout and is never turned into a number, so its length has no
    // limit and no rounding can occur.
    std::string digits(hundredths);
    const bool negative = !digits.empty() && digits[0] == '-';
    // The sign goes before padding and grouping, which count digits only: "-5" becomes "5", then
    // "005", and comes out as -0,05 Kč. With the sign left in, it would be counted as a digit.
    if (negative) digits.erase(0, 1);
    while (digits.size() < 3) digits.insert(0, 1, '0');
    // The padding above leaves at least three digits, so there is always one before the comma, and
    // the cut two places from the end cannot go below zero. An empty string comes out as 0,00 Kč.
    const std::string whole = digits.substr(0, digits.size() - 2);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A blank goes in wherever a multiple of three digits is left. For "123456" the whole part
        // is "1234"; at i = 1 three digits remain, which gives "1 234" and finally 1 234,56 Kč.
        // The test i > 0 keeps a blank from the front of "123".
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ' ';
        grouped += whole[i];
    }
    return (negative ? "-" : "") + grouped + "," + digits.substr(digits.size() - 2) + std::string(kWords.currency);
}

// Czech counts: 1 úhrada, 2 až 4 úhrady, 5 a více úhrad.
std::string Counted(std::int64_t count, std::string_view one, std::string_view few, std::string_view many) {
    // The whole number decides, not its last digit: 22 takes the form for many, and so does 0.
    const std::string_view word = count == 1 ? one : (count >= 2 && count <= 4) ? few : many;
    return Number(count) + std::string(word);
}

std::string Characters(std::int64_t count) {
    return Counted(count, kWords.characterOne, kWords.characterFew, kWords.characterMany);
}

std::string Columns(const LinePlace& place) {
    // A stretch of length 0 or 1 is named as a single column. A longer one is shown with its last
    // column included, hence the minus 1: column 5 with length 3 gives 5–7.
    if (place.length <= 1) return std::string(kWords.columnWord) + Number(place.column);
    return std::string(kWords.columnsWord) + Number(place.column) + std::string(kWords.dash) +
           Number(place.column + place.length - 1);
}

std::string LineList(const std::vector<std::int64_t>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += ", ";
        text += Number(lines[i]);
    }
    return text;
}

// A field's value as a reader knows it: the period RRMM as "MM.20RR".
std::string FieldValue(std::string_view field, std::string_view text) {
    // Only four digits are rearranged: "2403" becomes 03.2024, the century being fixed as 20. A
    // period of another shape is shown as its quoted bytes, so that the reader sees what really
    // stands in the data.
    if (field == "period" && text.size() == 4 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::string(text.substr(2, 2)) + ".20" + std::string(text.substr(0, 2));
    }
    return Shown(text);
}

std::string BasisWords(const Basis& basis) {
    switch (basis.kind) {
    case BasisKind::FormatTable: {
        const std::string_view table = Lookup(kTables, basis.table);
        // A table without words of its own still yields a sentence, the general one, so the basis
        // is not lost when a key is missing from kTables.
        return table.empty() ? std::string(kWords.anyFormatTable)
                             : std::string(kWords.formatTable) + std::string(table);
    }
    case BasisKind::HeaderField:
    case BasisKind::PoolingAccount: {
        // The name is looked up for both kinds, but for the pooling account it is replaced by the
        // fixed words below, whatever field the basis names. Their last character, a blank, is cut
        // off there because the line that joins name and value adds one.
        std::string_view name = Lookup(kFields, basis.field);
        if (basis.kind == BasisKind::PoolingAccount)
            name = kWords.poolingAccount.substr(0, kWords.poolingAccount.size() - 1);
        // A field that kFields does not know appears under its raw key, so the value never stands
        // without a name.
        std::string text = std::string(name.empty() ? std::string_view(basis.field) : name) + " " +
                           FieldValue(basis.field, basis.text);
        if (basis.place.line == 1) {
            text += std::string(kWords.inHeader) + Number(basis.place.line);
        } else {
            text += ", " + std::string(kWords.inLine) + Number(basis.place.line);
        }
        return text + Columns(basis.place);
    }
    case BasisKind::Records: {
        // Payments or collections, as the field compared says; records
        // where it says neither.
        const bool payments = basis.field.find("credit") != std::string::npos;
        // Tested after credit, so a field whose key held both words would be counted as payments.
        const bool collections = basis.field.find("debit") != std::string::npos;
        std::string text = std::string(kWords.byRecords);
        if (payments) {
            text += Counted(basis.count, kWords.paymentOne, kWords.paymentFew, kWords.paymentMany);
        } else if (collections) {
            text += Counted(basis.count, kWords.collectionOne, kWords.collectionFew, kWords.collectionMany);
        } else {
            text += Counted(basis.count, kWords.recordOne, kWords.recordFew, kWords.recordMany);
        }
        // An empty sum means that there is none to show, which differs from a sum of zero: "0" is
        // shown as 0,00 Kč.
        if (!basis.sum.empty()) text += std::string(kWords.sumWord) + Amount(basis.sum);
        // Records left out of the count are listed by line, so that the reader can see why the
        // count or sum differs from what the data holds; the wording has one form for a single
        // line and one for several.
        if (basis.uncountedLines.size() == 1) {
            text += std::string(kWords.uncountedOne) + Number(basis.uncountedLines.front());
        } else if (!basis.uncountedLines.empty()) {
            text += std::string(kWords.uncountedMany) + LineList(basis.uncountedLines);
        }
        return text;
    }
    case BasisKind::CheckDay: {
        // YYYY-MM-DD as DD.MM.YYYY.
        if (basis.day.size() == 10) {
            // "2024-03-05" is cut into 05, 03 and 2024 and shown as 05.03.2024. The test of the
            // size above keeps these cuts inside the string; a day of another length is shown as
            // it is.
            return std::string(kWords.checkDay) + basis.day.substr(8, 2) + "." + basis.day.substr(5, 2) + "." +
                   basis.day.substr(0, 4);
        }
        return std::string(kWords.checkDay) + basis.day;
    }
    }
    // Reached only by a kind outside the cases above, as each of them returns.
    return {};
}

bool AllDigits(std::string_view text) {
    // An empty text does not count as digits. ValueList depends on that, since std::stoll throws
    // when it is given no digits.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A set for reading: numbers of one width that follow one another become
// a range ("01–09, 11"); anything else is listed.
std::string ValueList(const std::vector<std::string>& values) {
    // The values are taken in the order given and are not sorted, so a range is found only where
    // neighbours in the list follow one another.
    std::string text;
    std::size_t i = 0;
    while (i < values.size()) {
        std::size_t j = i;
        // At most 18 digits, so that std::stoll and the 1 added to its result stay within 64 bits;
        // longer values are simply listed.
        if (AllDigits(values[i]) && values[i].size() <= 18) {
            // The width must be equal as well as the step of one, or "9" and "10" would join and
            // "09" and "010" would look like neighbours. The loop leaves j on the last value of
            // the run.
            while (j + 1 < values.size() && values[j + 1].size() == values[i].size() && AllDigits(values[j + 1]) &&
                   std::stoll(values[j + 1]) == std::stoll(values[j]) + 1) {
                ++j;
            }
        }
        if (!text.empty()) text += ", ";
        // Three or more become a range: "01", "02", "03", "11" gives j = 2 at i = 0, so 01–03, and
        // then 11 by itself in quotes. A run of two is no shorter as a range and is listed as two
        // values.
        if (j >= i + 2) {
            text += values[i] + std::string(kWords.dash) + values[j];
        } else {
            text += Shown(values[i]);
            if (j == i + 1) text += ", " + Shown(values[j]);
        }
        // Goes on after the whole run, so no value is shown twice; j is never below i, so the loop
        // ends.
        i = j + 1;
    }
    return text;
}

std::string AllowedWords(const Explanation& explanation) {
    const Allowed& allowed = explanation.allowed;
    std::string text;
    // Puts the separator between parts only and passes over empty ones, so the parts below can be
    // added without knowing which came before.
    const auto add = [&text](const std::string& part) {
        if (part.empty()) return;
        if (!text.empty()) text += "; ";
        text += part;
    };
    if (!allowed.values.empty()) add(ValueList(allowed.values));
    if (!allowed.low.empty() || !allowed.high.empty())
        add(Shown(allowed.low) + std::string(kWords.rangeTo) + Shown(allowed.high));
    if (!allowed.form.empty()) {
        const std::string_view form = Lookup(kForms, allowed.form);
        add(std::string(form.empty() ? std::string_view(allowed.form) : form));
    }
    // A negative length means no limit. The test for 0 or more must stay in this first branch: two
    // absent limits are often equal too and would be shown as an exact length. With 2 and 4 the
    // next branch gives "délka 2 až 4 znaky".
    if (allowed.minLength >= 0 && allowed.minLength == allowed.maxLength) {
        add(std::string(kWords.lengthExactly) + Characters(allowed.minLength));
    } else if (allowed.minLength >= 0 && allowed.maxLength >= 0) {
        add(std::string(kWords.lengthFrom) + Number(allowed.minLength) + std::string(kWords.rangeTo) +
            Characters(allowed.maxLength));
    } else if (allowed.maxLength >= 0) {
        add(std::string(kWords.lengthAtMost) + Characters(allowed.maxLength));
    } else if (allowed.minLength >= 0) {
        add(std::string(kWords.lengthAtLeast) + Characters(allowed.minLength));
    }
    // Names the row of the relation table that the allowed values hold for, as pairs of name and
    // value, such as the agenda and the district. Without it the values would read as allowed
    // everywhere.
    if (!allowed.relationKey.empty()) {
        std::string key = std::string(kWords.relationFor);
        for (std::size_t i = 0; i < allowed.relationKey.size(); ++i) {
            if (i > 0) key += ", ";
            const std::string_view name = Lookup(kRelationKeys, allowed.relationKey[i].first);
            key += std::string(name.empty() ? std::string_view(allowed.relationKey[i].first) : name) + " " +
                   Shown(allowed.relationKey[i].second);
        }
        add(key);
    }
    // Empty when the explanation sets no bounds at all, with no lead-in left standing;
    // FoundToExpected takes this as the sign to write a question mark.
    if (text.empty()) return {};
    return std::string(explanation.kind == ExplainKind::NoneOf ? kWords.notAllowed : kWords.allowed) + text;
}

std::string ArithmeticWords(const CheckArithmetic& check) {
    std::string weights;
    for (std::size_t i = 0; i < check.weights.size(); ++i) {
        if (i > 0) weights += ", ";
        weights += Number(check.weights[i]);
    }
    // All figures are taken from the check as it was recorded; nothing is computed again here. The
    // closing words say that the wrong digit cannot be told, which is why DescribeExplanation
    // leaves out the hint that says the same.
    return std::string(kWords.weights) + weights + std::string(kWords.ofDigits) + check.digits +
           std::string(kWords.weightedSum) + Number(check.weightedSum) + std::string(kWords.remainderOf) +
           Number(check.modulus) + std::string(kWords.remainderIs) + Number(check.remainder) +
           std::string(kWords.remainderMust) + Number(check.requiredRemainder) + std::string(kWords.digitUnknown);
}

std::string FoundWords(const FoundValue& found) {
    std::string text(kWords.found);
    // A length of 0 or more marks a finding about the line as a whole, so its length and line end
    // are told and its bytes are not. A negative length leads on to the bytes.
    if (found.length >= 0) {
        text += std::string(kWords.lineOf) + Characters(found.length);
        text += found.lineEnd == LineEnd::None ? kWords.endNone
                : found.lineEnd == LineEnd::Cr ? kWords.endCr
                                               : kWords.endCrLf;
        if (found.surplusBlanksOnly) text += kWords.surplusBlanks;
        return text;
    }
    if (found.bytes.empty()) return text + std::string(kWords.nothing);
    text += Shown(found.bytes);
    // The number is added only when it tells more than the bytes do: for bytes "007" and number
    // "7" the text ends in (číslo 7), while "7" and "7" show it once.
    if (!found.number.empty() && found.number != found.bytes)
        text += " (" + std::string(kWords.number) + found.number + ")";
    return text;
}

}  // namespace

ExplanationWords DescribeExplanation(const Explanation& explanation) {
    ExplanationWords words;
    words.found = FoundWords(explanation.found);

    // Joined before the expected value is worded, since the same text is used twice: as a sentence
    // of its own and in brackets after the expected value.
    std::string basis;
    for (const Basis& each : explanation.basis) {
        if (!basis.empty()) basis += "; ";
        basis += BasisWords(each);
    }
    if (!basis.empty()) words.basis = std::string(kWords.basis) + basis;
    if (explanation.expected) {
        words.expected = std::string(kWords.expected) + Shown(*explanation.expected);
        if (!basis.empty()) words.expected += " (" + basis + ")";
    }
    // May stay empty, as may each of the other words but found; an empty one means that there is
    // nothing to say under that heading.
    words.allowed = AllowedWords(explanation);
    if (explanation.allowed.check) words.arithmetic = ArithmeticWords(*explanation.allowed.check);
    // The arithmetic of a check digit says already that the wrong digit
    // cannot be told; the hint is not said twice.
    const bool saidByArithmetic = explanation.hint == ExplainHint::CheckDigitUnknown && explanation.allowed.check;
    if (explanation.hint != ExplainHint::None && !saidByArithmetic) {
        words.hint = std::string(kWords.hint) + std::string(Lookup(kHints, KeyOf(explanation.hint)));
    }
    // A single cause is named with its line and the code of its rule. Several are named by their
    // lines alone.
    if (explanation.causedBy.size() == 1) {
        words.causedBy = std::string(kWords.causedOne) + Number(explanation.causedBy.front().line) + " (" +
                         std::string(InfoOf(explanation.causedBy.front().rule).code) + ").";
    } else if (!explanation.causedBy.empty()) {
        std::vector<std::int64_t> lines;
        for (const FaultCause& cause : explanation.causedBy) {
            if (std::find(lines.begin(), lines.end(), cause.line) == lines.end()) lines.push_back(cause.line);
        }
        words.causedBy = std::string(kWords.causedMany) + LineList(lines) + ".";
    }
    if (explanation.fix) {
        const Fix& fix = *explanation.fix;
        // Any tier but Safe is worded as needing confirmation, so a tier added later would be
        // shown with the more careful words.
        words.fix = std::string(kWords.fix) +
                    std::string(fix.tier == FixTier::Safe ? kWords.fixSafe : kWords.fixConfirm) +
                    std::string(kWords.fixClose) + std::string(Lookup(kFixes, KeyOf(fix.reason)));
        if (fix.reason == FixReason::TrailerFromRecords) words.fix += kWords.trailerWarning;
    }
    return words;
}

std::string DescribeDiagnosis(const Diagnosis& diagnosis) {
    std::string text(Lookup(kDiagnoses, KeyOf(diagnosis.kind)));
    // The other texts end in a colon and wait for this number. NoTrailer is a full sentence
    // already, and its count is a fixed 1.
    if (diagnosis.kind != DiagnosisKind::NoTrailer) text += Number(diagnosis.count) + ".";
    text += std::string(kWords.firstAt) + Number(diagnosis.firstLine) + std::string(kWords.atOffset) +
            Number(diagnosis.firstOffset) + std::string(kWords.closeParen);
    // DataDiagnoser sets letters only for the code-page kinds, so the others skip this sentence.
    // It sets what a conversion would gain against the number of letters concerned.
    if (diagnosis.letters > 0) {
        text += std::string(kWords.letters) + Number(diagnosis.letters) + std::string(kWords.validAfter) +
                Number(diagnosis.lettersValidAfter) + ".";
    }
    if (diagnosis.fix) {
        const Fix& fix = *diagnosis.fix;
        // Appended piece by piece: GCC 12 at -O3 takes a chain of
        // temporaries here for an overlapping copy (-Wrestrict).
        text += ' ';
        text += kWords.fix;
        text += fix.tier == FixTier::Safe ? kWords.fixSafe : kWords.fixConfirm;
        text += kWords.fixClose;
        text += Lookup(kFixes, KeyOf(fix.reason));
    }
    return text;
}

std::string FoundToExpected(const Explanation& explanation) {
    std::string found;
    // The same split as in FoundWords, in a shorter form: for a whole line just its length,
    // without the line end; otherwise the bytes, or the words for nothing when the data ended.
    if (explanation.found.length >= 0) {
        found = Characters(explanation.found.length);
    } else {
        found = explanation.found.bytes.empty() ? std::string(kWords.nothing) : Shown(explanation.found.bytes);
    }
    std::string expected;
    // From the most exact to the vaguest: one expected value, then the longest length for a fault
    // of length, then all that is allowed, and a question mark when the explanation gives none of
    // these.
    if (explanation.expected) {
        expected = Shown(*explanation.expected);
    } else if (explanation.kind == ExplainKind::Length && explanation.allowed.maxLength >= 0) {
        expected = Characters(explanation.allowed.maxLength);
    } else {
        const std::string allowed = AllowedWords(explanation);
        expected = allowed.empty() ? std::string(kWords.unknownExpected)
                                   : allowed.substr(explanation.kind == ExplainKind::NoneOf ? kWords.notAllowed.size()
                                                                                            : kWords.allowed.size());
    }
    return found + std::string(kWords.arrow) + expected;
}

}  // namespace lorvik
