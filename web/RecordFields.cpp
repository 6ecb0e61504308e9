/*
 * Splits a line of a data file into named fields and shows its bytes as characters. FieldsOfLine
 * settles the kind of the line, from the rule or else from the tag, takes that kind's full list of
 * fields and fits it to the bytes really there. Both public functions count in bytes from 0, so a
 * field's column and width also index the result of CharactersOfLine for the same line.
 */
#include "web/RecordFields.h"

#include <algorithm>
#include <initializer_list>

#include "base/CharTables.h"
#include "base/Cp1250.h"
#include "base/TextCodec.h"
#include "engine/Protocol.h"
#include "rules/RecordLayout.h"
#include "rules/Totals.h"

namespace lorvik::web {

namespace {

constexpr std::string_view kTag = "Značka"_w1250;
// Two letters and the colon, as KindOfTag tests them.
constexpr int kTagWidth = 3;
// Larger than any expected line; FieldsOfLine cuts it down to the bytes left, so it never reaches
// a caller uncut unless a line is that long.
constexpr int kToLineEnd = 1 << 20;  // a field that runs to the end of the line

// Only the view of the name is stored, so the text behind it must outlive the returned field.
LineField Of(std::string_view name, Field field) { return {name, field.column, field.width}; }

// Like the other lists, this must be in ascending order of column: FieldsOfLine stops at the first
// field that starts beyond the line.
std::vector<LineField> HeaderFields() {
    using namespace header;
    return {{kTag, 0, kTagWidth},
            Of("Příznak CRC"_w1250, kCrcFlag),
            Of("Předčíslí sběrného účtu"_w1250, kPoolingPrefix),
            Of(LabelOf(ProtocolItem::PoolingAccount), kPoolingAccount),
            Of(LabelOf(ProtocolItem::FileSeqNo), kFileSeqNo),
            Of(LabelOf(ProtocolItem::CreationDate), kCreationDate),
            Of(LabelOf(ProtocolItem::Period), kPeriod),
            Of("Číslo podniku"_w1250, kCompanyNumber),
            Of("Kód obratu úhrad"_w1250, kPaymentTurnoverCode),
            Of("Kód obratu inkas"_w1250, kCollectionTurnoverCode)};
}

std::vector<LineField> TransactionFields() {
    using namespace record;
    // Each width after the tag is the distance to the next field's start, so these fields leave no
    // gaps and moving one start adjusts its neighbour. The last ends before index kRecordLength -
    // 1; a content byte there is reported as surplus.
    return {{kTag, 0, kTagWidth},
            {"Typ transakce", kType, kAmount - kType},
            {"Částka"_w1250, kAmount, kDate - kAmount},
            {"Datum", kDate, kBankCode - kDate},
            {"Kód banky"_w1250, kBankCode, kPrefix - kBankCode},
            {"Předčíslí účtu"_w1250, kPrefix, kAccount - kPrefix},
            {"Číslo účtu"_w1250, kAccount, kSpecificSymbol - kAccount},
            // The record's own specific symbol, named as the symbol line that may follow it.
            {kSymbolNames[2], kSpecificSymbol, kConstantSymbol - kSpecificSymbol},
            {"Konstantní symbol"_w1250, kConstantSymbol, kRecordLength - 1 - kConstantSymbol}};
}

std::vector<LineField> TrailerFields() {
    using namespace trailer;
    return {{kTag, 0, kTagWidth},
            Of("Počet úhrad"_w1250, kCreditCount),
            Of(kRecapColumnTitles[1], kCreditSum),  // the sums named as the recapitulation's columns
            Of("Počet inkas"_w1250, kDebitCount),
            Of(kRecapColumnTitles[3], kDebitSum)};
}

// The symbol lines are named as the protocol's messages name them.
std::string_view SymbolName(std::string_view line) {
    // Starts at 1 because entry 0 is the name used when no tag fits.
    for (int i = 1; i < kSymbolCount; ++i) {
        if (line.starts_with(kSymbolTags[i])) return kSymbolNames[i];
    }
    return kSymbolNames[0];
}

// Returns the uncut list. The line itself matters only for naming a symbol line; an unknown or
// empty kind gives one field over the whole line.
std::vector<LineField> FieldsOfKind(std::string_view kind, std::string_view line) {
    if (kind == "UZ") return HeaderFields();
    if (kind == "NP")
        return {{kTag, 0, kTagWidth}, {LabelOf(ProtocolItem::CompanyName), companyName::kName, kToLineEnd}};
    if (kind == "BZ") return TransactionFields();
    if (kind == "TE") return {{kTag, 0, kTagWidth}, {"Text", kTagWidth, kToLineEnd}};
    if (kind == "SYM") return {{kTag, 0, kTagWidth}, {SymbolName(line), kTagWidth, kToLineEnd}};
    if (kind == "KZ") return TrailerFields();
    return {{"Řádek"_w1250, 0, kToLineEnd}};
}

// The kind a line's tag names, for the faults of the record sequence.
std::string_view KindOfTag(std::string_view line) {
    for (const std::string_view kind : {"UZ", "NP", "BZ", "TE", "KZ"}) {
        // The length is tested first, so line[2] is not read on a shorter line.
        if (line.size() >= 3 && line.substr(0, 2) == kind && line[2] == ':') return kind;
    }
    if (line.starts_with("VK:") || line.starts_with("VS:") || line.starts_with("SS:")) return "SYM";
    return "";
}

// The length of the line without its line end.
int ContentLength(std::string_view line) {
    // Strips any run of CR and LF at the end, but none inside the line: "TE:ab\r\n" has 7 bytes
    // and gives 5.
    std::size_t n = line.size();
    while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) --n;
    return static_cast<int>(n);
}

}  // namespace

std::vector<LineField> FieldsOfLine(std::string_view line, Rule rule) {
    // The rule's kind wins even if the tag says otherwise, so a line with a damaged tag is still
    // split as the record it was judged as.
    std::string_view kind = InfoOf(rule).record;
    if (kind.empty()) kind = KindOfTag(line);
    const int lengthInBytes = ContentLength(line);
    std::vector<LineField> fields;
    int endIndex = 0;
    for (LineField field : FieldsOfKind(kind, line)) {
        if (field.column >= lengthInBytes) break;
        // For "TE:ab" the text field starts at 3 and its width becomes min(1048576, 5 - 3) = 2.
        field.width = std::min(field.width, lengthInBytes - field.column);
        endIndex = field.column + field.width;
        fields.push_back(field);
    }
    // Content past the last kept field gets a field of its own: with 43 bytes and fields ending at
    // 40, column 40 and width 3. An empty line yields no fields, as 0 < 0 fails.
    if (endIndex < lengthInBytes) fields.push_back({"Nadbytečné znaky"_w1250, endIndex, lengthInBytes - endIndex});
    return fields;
}

std::vector<std::string> CharactersOfLine(std::string_view line) {
    std::vector<std::string> chars;
    chars.reserve(line.size());
    for (const char c : line) {
        // Plain char may be signed; without the cast a byte from 0x80 up could be a negative index
        // into the table below.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            // The Control Pictures block: U+2400 + byte, U+2421 for DEL.
            const unsigned picture = b == 0x7F ? 0x2421 : 0x2400 + b;
            // Three-byte UTF-8 by hand: CR is 0x0D, so U+240D, giving E2 90 8D.
            chars.push_back({static_cast<char>(0xE0 | (picture >> 12)),
                             static_cast<char>(0x80 | ((picture >> 6) & 0x3F)),
                             static_cast<char>(0x80 | (picture & 0x3F))});
        } else {
            // Goes through Windows-1250 because the table leads there. Pushing one string per byte
            // keeps index and column equal.
            chars.push_back(Cp1250ToUtf8(std::string(1, static_cast<char>(kCp852ToCp1250[b]))));
        }
    }
    return chars;
}

}  // namespace lorvik::web
