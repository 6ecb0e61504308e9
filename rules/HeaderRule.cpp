// The header record "UZ:", the first line of a data file: the pooling
// account, the file's sequence number, creation date and period, the
// company number and the turnover codes of payments and collections.
#include "base/Cp1250.h"
#include "rules/AccountTables.h"
#include "rules/FieldChecks.h"
#include "rules/LineForm.h"
#include "rules/LineRules.h"
#include "rules/RecordLayout.h"

namespace lorvik::rules {

namespace {

using namespace header;

// Passing this age brings a notice, not a fault; the notice text in CheckHeader spells out the 14
// and has to change along with it.
constexpr int kFileAgeDays = 14;

// A pooling account whose deposit, lemvo and loan payments need no specific
// symbol.
constexpr std::string_view kSymbolExemptAccount = "0207046321";

// The fields of digits: a non-digit is reported with the field's own
// subject and the first non-digit marked.
struct DigitField {
    Field field;
    Rule nonDigitRule;
    // Start of the message only; kOnlyDigits supplies the rest, which is why that text begins with
    // a space.
    std::string_view subject;
};

// A plain enum, so that its values index kDigitFields directly; both must list the fields in the
// same order, or a call would check and report another field.
enum DigitFieldIndex { kPrefixDigits, kAccountDigits, kSeqNoDigits, kCompanyDigits, kPaymentDigits, kCollectionDigits };

constexpr DigitField kDigitFields[] = {
    {kPoolingPrefix, Rule::U4, "V předčíslí sběrného účtu"_w1250},
    {kPoolingAccount, Rule::U6, "V čísle sběrného účtu"_w1250},
    {kFileSeqNo, Rule::U9, "V pořadovém čísle souboru"_w1250},
    {kCompanyNumber, Rule::U13, "V čísle podniku"_w1250},
    {kPaymentTurnoverCode, Rule::U14, "V kódu obratu pro transakce typu 11 (úhrady)"_w1250},
    {kCollectionTurnoverCode, Rule::U17, "V kódu obratu pro transakce typu 32 (inkasa)"_w1250},
};

constexpr std::string_view kOnlyDigits =
    " musí být pouze čísla.\r\nPrvní nečíselný znak je v opisu dat označen vykřičníkem."_w1250;

// A line of the wrong length, and one with the wrong tag.
constexpr std::string_view kWrongLength =
    "Úvodní věta nemá správnou délku!\r\n"
    "První řádek souboru musí mít přesně 43 znaků. Např.\r\n"
    "UZ:A000000111111111101670404070404640086500"_w1250;
// kLength counts the CR, hence 44 here against the 43 characters the message tells the user.
constexpr FixedForm kForm = {kLength, kTag, Rule::U1, kWrongLength, Rule::U2, "Úvodní věta nezačíná znaky UZ:"_w1250};

// The rules:: prefix is needed: unqualified, the name would find only this three-argument
// function. The joined message is a temporary that ends with the call, so a sink that keeps the
// text must copy it.
bool HasOnlyDigits(std::string_view line, DigitFieldIndex index, FaultSink& sink) {
    const DigitField& digits = kDigitFields[index];
    return rules::HasOnlyDigits(line, digits.field, digits.nonDigitRule,
                                std::string(digits.subject) + std::string(kOnlyDigits), sink);
}

}  // namespace

// Judges the fields from left to right; once the form has passed, no fault stops the later tests,
// so one line can give several errors. A turnover code that fails its digit test is left as it
// came in, so the caller must hand over fresh HeaderValues: the last test reads -1 as a collection
// code not given. The sample line in kWrongLength splits into UZ:, A, 000000, 1111111111, 0167,
// 040407, 0404, 64008, 65 and 00.
void CheckHeader(std::string_view line, const Clock& clock, HeaderValues& values, FaultSink& sink) {
    if (!HasFixedForm(line, kForm, sink)) return;
    if (kCrcFlags.find(line[kCrcFlag.column]) == std::string_view::npos) {
        sink.AddError(Rule::U3, "Příznak CRC může být pouze znak A nebo N!"_w1250, kCrcFlag.column, 1);
    }

    // The sum is formed only from digits, so a prefix gets U4 or U5 but not both; all zeros pass
    // with the sum 0.
    if (HasOnlyDigits(line, kPrefixDigits, sink) && !IsPrefixMod11(FieldOf(line, kPoolingPrefix))) {
        sink.AddError(Rule::U5, "Předčíslí sběrného účtu nesplňuje podmínku na modulo 11."_w1250, kPoolingPrefix.column,
                      kPoolingPrefix.width);
    }
    // For example, 0207046321 gives 6 + 63 + 20 + 48 + 12 + 4 + 1 = 154 = 14 * 11 and passes.
    if (HasOnlyDigits(line, kAccountDigits, sink) && !IsAccountMod11(FieldOf(line, kPoolingAccount))) {
        sink.AddError(Rule::U7, "Číslo sběrného účtu nesplňuje podmínku na modulo 11."_w1250, kPoolingAccount.column,
                      kPoolingAccount.width);
    }
    const int lastAccountDigit = kPoolingAccount.column + kPoolingAccount.width - 1;
    // Judged apart from the two tests above, at column 10 + 10 - 1 = 19: a letter there brings
    // both U6 and U8.
    if (line[static_cast<std::size_t>(lastAccountDigit)] != kPoolingAccountLastDigit) {
        sink.AddError(Rule::U8, "Sběrný účet musí končit číslicí 1."_w1250, lastAccountDigit, 1);
    }
    values.poolingAccount = FieldOf(line, kPoolingAccount);
    // All ten digits are compared, leading zero included; the prefix plays no part in picking
    // either special account.
    values.symbolExemption = (values.poolingAccount == kSymbolExemptAccount);
    const bool code63Account = (values.poolingAccount == kAccountWithCode63);

    // Kept as text, so 0167 keeps its leading zero.
    if (HasOnlyDigits(line, kSeqNoDigits, sink)) values.fileSeqNo = FieldOf(line, kFileSeqNo);

    const std::string_view creationDate = FieldOf(line, kCreationDate);
    // The digit test stands first because IsValidDate computes with the bytes as digits; either
    // failure gives the one U10 over all six columns.
    if (FindNonDigit(line, kCreationDate.column, kCreationDate.width) != kNoColumn ||
        !IsValidDate(creationDate, DateKind::YYMMDD)) {
        sink.AddError(Rule::U10, "V položce 'Datum vytvoření souboru' musí být datum ve tvaru RRMMDD."_w1250,
                      kCreationDate.column, kCreationDate.width);
    } else {
        if (!IsWithinDays(creationDate, kFileAgeDays, clock)) {
            sink.Notice("Soubor je starší než 14 dní, přesto bude zpracován."_w1250);
        }
        values.creationDate = creationDate;
    }

    const std::string_view period = FieldOf(line, kPeriod);
    if (FindNonDigit(line, kPeriod.column, kPeriod.width) != kNoColumn) {
        sink.AddError(Rule::U11, "V položce 'Období' musí být datum ve tvaru RRMM."_w1250, kPeriod.column,
                      kPeriod.width);
    } else {
        // A month of 00 or 13 is refused here as well, so it is reported as U12, while U11 is left
        // for non-digits.
        const PeriodVerdict verdict = CheckPeriod(period, clock);
        if (verdict == PeriodVerdict::AdmittedLastMonth) {
            sink.Notice("Soubor je z minulého měsíce. Přesto bude zpracován."_w1250);
        }
        if (verdict == PeriodVerdict::Refused) {
            sink.AddError(Rule::U12,
                          "V položce období je špatné datum. Uvádí se ve tvaru RRMM\r\n"
                          "a je přípustný tento, minulý nebo následující měsíc."_w1250,
                          kPeriod.column, kPeriod.width);
        } else {
            values.period = period;
        }
    }

    // Called for its report alone: nothing later in this function depends on the company number,
    // so the result is dropped.
    HasOnlyDigits(line, kCompanyDigits, sink);

    if (HasOnlyDigits(line, kPaymentDigits, sink)) {
        // Stored before it is judged, so a code refused below still takes part in the U20 test at
        // the end.
        values.paymentTurnoverCode = static_cast<int>(DigitsValue(FieldOf(line, kPaymentTurnoverCode)));
        // The account with code 63 is held to that one code and skips the general test, so a
        // payment code gets at most one of U15 and U16.
        if (code63Account) {
            if (values.paymentTurnoverCode != kCode63AccountPaymentCode) {
                sink.AddError(Rule::U15, "Pro sběrný účet 0204067311 musí být kódu obratu pro úhrady roven 63."_w1250,
                              kPaymentTurnoverCode.column, kPaymentTurnoverCode.width);
            }
        } else if (!IsPaymentTurnoverCode(values.paymentTurnoverCode)) {
            sink.AddError(Rule::U16, "V kódu obratu pro transakce typu 11 (úhrady) je nepřípustný kód obratu."_w1250,
                          kPaymentTurnoverCode.column, kPaymentTurnoverCode.width);
        }
    }

    if (HasOnlyDigits(line, kCollectionDigits, sink)) {
        values.collectionTurnoverCode = static_cast<int>(DigitsValue(FieldOf(line, kCollectionTurnoverCode)));
        if (!IsCollectionTurnoverCode(values.collectionTurnoverCode)) {
            sink.AddError(Rule::U18, "V kódu obratu pro transakce typu 32 (inkasa) je nepřípustný kód obratu."_w1250,
                          kCollectionTurnoverCode.column, kCollectionTurnoverCode.width);
        }
        // Not an else branch, unlike the payment code: on this account a nonzero code that the
        // general test refuses gets both U18 and U19.
        if (code63Account && values.collectionTurnoverCode != kCode63AccountCollectionCode) {
            sink.AddError(Rule::U19, "Pro sběrný účet 0204067311 musí být kód obratu pro inkasa roven 0."_w1250,
                          kCollectionTurnoverCode.column, kCollectionTurnoverCode.width);
        }
    }

    // Both codes together, marked as one stretch.
    if (values.paymentTurnoverCode == kCode65 && values.collectionTurnoverCode != kCode65CollectionCode &&
        values.collectionTurnoverCode != -1) {
        // A collection code of -1 was already reported as U17, hence its exclusion. The mark is 2
        // + 2 = 4 bytes from column 39, which fits only while the two fields adjoin.
        sink.AddError(Rule::U20, "Pro úhrady s kódem obratu 65 musí být kód obratu inkas roven nule."_w1250,
                      kPaymentTurnoverCode.column, kPaymentTurnoverCode.width + kCollectionTurnoverCode.width);
    }
}

}  // namespace lorvik::rules
