// Properties of the check over generated valid files, in memory: the
// header-value form with balanced totals, line ends, a changed amount with
// its trailer mended, and anything after the trailer record.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cstdio>

#include "property/PropertySupport.h"
#include "support/FaultRecorder.h"

namespace lorvik::prop {
namespace {

std::string Digits15(std::int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%015lld", static_cast<long long>(value));
    return text;
}

std::string CrOnly(std::string bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && i > 0 && bytes[i - 1] == '\r') continue;
        out += bytes[i];
    }
    return out;
}

// RRMMDD as the protocol shows it: DD.MM.20RR.
std::string ShownDate(const std::string& d) { return d.substr(4, 2) + "." + d.substr(2, 2) + ".20" + d.substr(0, 2); }

RC_GTEST_PROP(ValidFileProperties, GivesHeaderValuesAndBalancedTotals, ()) {
    const GeneratedFile file = PickValidFile();
    const CheckedFile checked = CheckInMemory(file.bytes, file.options.today);
    const std::string& p = checked.protocol;
    const gen::GenSummary& s = file.summary;

    RC_ASSERT(checked.errors.empty());
    RC_ASSERT(p.find("Opravte si") == std::string::npos);
    const auto has = [&p](std::string_view label, const std::string& value) {
        return p.find("\r\n" + std::string(label) + value + "\r\n") != std::string::npos;
    };
    RC_ASSERT(has("Číslo sběrného účtu:      "_w1250, s.poolingAccount));
    RC_ASSERT(has("Pořadové číslo souboru:   "_w1250, s.fileSeqNo));
    RC_ASSERT(has("Datum vytvoření souboru:  "_w1250, ShownDate(s.creationDate)));
    RC_ASSERT(has("Období:                   "_w1250, s.period.substr(2, 2) + ".20" + s.period.substr(0, 2)));
    RC_ASSERT(has("Datum v posledním BZ:     "_w1250, ShownDate(s.lastTransactionDate) + "\r\n"));

    // The first "Celkem" is the whole file, as the generator counted it,
    // and it is the home bank's "Celkem" and the other banks' together; a
    // section without records is left out.
    const std::optional<RecapTotals> all = CelkemRowAfter(p, "");
    RC_ASSERT(all.has_value());
    RC_ASSERT(SameTotals(*all, s.totAll));

    RecapTotals homeRecords;
    for (RecapRow row : {RecapRow::Undetermined, RecapRow::Deposits, RecapRow::Lemvo, RecapRow::CurrentAccounts,
                         RecapRow::Loans, RecapRow::Symbols, RecapRow::CardAccounts}) {
        homeRecords += s.Row(row);
    }
    const std::optional<RecapTotals> home = CelkemRowAfter(p, "ZQ, a.s.");
    const std::optional<RecapTotals> other = CelkemRowAfter(p, "Ostatní banky"_w1250);
    RC_ASSERT(home.has_value() == homeRecords.HasRecords());
    RC_ASSERT(other.has_value() == s.Row(RecapRow::OtherBanks).HasRecords());
    RC_ASSERT(SameTotals(*all, Plus(home.value_or(RecapTotals{}), other.value_or(RecapTotals{}))));
}

// CR alone as the line end is read like CR LF: the protocol is the same but
// for the byte sum. That holds for the error form too, whose data excerpts
// show each line with its CR but never the LF after it.
RC_GTEST_PROP(ValidFileProperties, CrOnlyLineEndsChangeOnlyTheChecksum, ()) {
    const GeneratedFile file = PickValidFile();
    const bool isFaults = *rc::gen::arbitrary<bool>().as("with faults");
    std::string crlf = file.bytes;
    if (isFaults) {
        gen::GenOptions faulty = file.options;
        faulty.records = std::max<std::int64_t>(faulty.records, 5);
        faulty.faults = *rc::gen::inRange(1u, 32u).as("faults");
        crlf = gen::GenerateDataFile(faulty);
    }
    const std::string cr = CrOnly(crlf);
    RC_ASSERT(cr.size() < crlf.size());

    const CheckedFile a = CheckInMemory(crlf, file.options.today);
    const CheckedFile b = CheckInMemory(cr, file.options.today);
    RC_ASSERT(a.errors.empty() == !isFaults);
    RC_ASSERT(WithoutChecksumLine(a.protocol) == WithoutChecksumLine(b.protocol));
    if (!isFaults) {
        RC_ASSERT(a.protocol.find("\r\nCRC:                      " + std::to_string(ByteSum(crlf)) + "\r\n") !=
                  std::string::npos);
        RC_ASSERT(b.protocol.find("\r\nCRC:                      " + std::to_string(ByteSum(cr)) + "\r\n") !=
                  std::string::npos);
    } else {
        RC_ASSERT(a.protocol == b.protocol);
    }
}

// A new amount in one transaction record, with the trailer's sum of that
// type mended to match: the file stays valid, and the totals of the file
// and of exactly one recapitulation row move by the change; counts stay.
RC_GTEST_PROP(ValidFileProperties, ChangedAmountWithMendedTrailerMovesTheSums, ()) {
    const GeneratedFile file = PickValidFile();
    std::string bytes = file.bytes;
    std::vector<std::size_t> records;
    std::size_t trailer = std::string::npos;
    for (std::size_t start : LineStarts(bytes)) {
        if (bytes.compare(start, 3, "BZ:") == 0) records.push_back(start);
        if (bytes.compare(start, 3, "KZ:") == 0) trailer = start;
    }
    RC_ASSERT(!records.empty());
    RC_ASSERT(trailer != std::string::npos);

    const std::size_t record = records[*rc::gen::inRange<std::size_t>(0, records.size()).as("record")];
    const bool payment = bytes.compare(record + 3, 2, "11") == 0;
    const std::int64_t old = std::stoll(bytes.substr(record + 5, 15));
    const std::size_t sumField = trailer + (payment ? 10 : 32);
    const std::int64_t oldTotal = std::stoll(bytes.substr(sumField, 15));
    // The trailer's sum has 15 digits: the new amount must leave it there.
    const std::int64_t largest = gen::kMaxTrailerSum - (oldTotal - old);
    const std::int64_t newSum = *rc::gen::oneOf(rc::gen::inRange<std::int64_t>(0, largest + 1),
                                               rc::gen::inRange<std::int64_t>(std::max<std::int64_t>(0, old - 1000),
                                                                              std::min(old + 1000, largest) + 1))
                                    .as("new amount");
    const std::int64_t delta = newSum - old;
    bytes.replace(record + 5, 15, Digits15(newSum));
    bytes.replace(sumField, 15, Digits15(oldTotal + delta));

    const CheckedFile before = CheckInMemory(file.bytes, file.options.today);
    const CheckedFile after = CheckInMemory(bytes, file.options.today);
    RC_ASSERT(before.errors.empty());
    RC_ASSERT(after.errors.empty());

    RecapTotals expected = before.all;
    (payment ? expected.llSum11 : expected.llSum32) += delta;
    RC_ASSERT(SameTotals(after.all, expected));
    const std::optional<RecapTotals> shown = CelkemRowAfter(after.protocol, "");
    RC_ASSERT(shown.has_value());
    RC_ASSERT(SameTotals(*shown, expected));

    int changedRows = 0;
    for (std::size_t row = 0; row < before.rows.size(); ++row) {
        if (SameTotals(before.rows[row], after.rows[row])) continue;
        ++changedRows;
        RecapTotals moved = before.rows[row];
        (payment ? moved.llSum11 : moved.llSum32) += delta;
        RC_ASSERT(SameTotals(after.rows[row], moved));
    }
    RC_ASSERT(changedRows == (delta == 0 ? 0 : 1));
}

// Whatever follows the trailer record, if it makes a line of its own, gives
// exactly one error: the one of surplus characters, on that line, with the
// whole line (as far as it is read) marked.
RC_GTEST_PROP(ValidFileProperties, AnyLineAfterTheTrailerGivesExactlyOneError, ()) {
    const GeneratedFile file = PickValidFile();
    const bool crOnly = *rc::gen::arbitrary<bool>().as("CR-only line ends");
    const std::string bytes = crOnly ? CrOnly(file.bytes) : file.bytes;
    const std::string content =
        *rc::gen::container<std::string>(rc::gen::suchThat(rc::gen::arbitrary<char>(), [](char c) { return c != '\r'; }))
             .as("line");
    const std::string eol = *rc::gen::element<std::string>("", "\r", "\r\n").as("its line end");
    const std::string more = eol.empty() ? "" : *rc::gen::arbitrary<std::string>().as("further bytes");
    const std::string added = content + eol + more;
    RC_PRE(!added.empty());
    // After a lone CR, an LF would still belong to the trailer's line end.
    RC_PRE(!(crOnly && added[0] == '\n'));

    test::FaultRecorder recorder;  // every fault, also beyond the protocol's seven
    const CheckedFile checked = CheckInMemory(bytes + added, file.options.today, &recorder);
    RC_ASSERT(recorder.faults.size() == 1u);
    RC_ASSERT(recorder.faults[0].rule == Rule::R3);
    RC_ASSERT(checked.errors.size() == 1u);
    const ErrorEntry& error = checked.errors[0];
    RC_ASSERT(error.strDescription.find("za koncovou větou jsou nadbytečné znaky!"_w1250) != std::string::npos);
    RC_ASSERT(error.nLine == static_cast<std::int64_t>(LineStarts(bytes).size()) + 1);
    RC_ASSERT(error.nColumn == 0);
    const std::size_t lineLength = std::min<std::size_t>(content.size() + (eol.empty() ? 0 : 1), 64);
    RC_ASSERT(error.strExcerpt.rfind(std::string(lineLength, '!') + "\r\n", 0) == 0u);
}

}  // namespace
}  // namespace lorvik::prop
