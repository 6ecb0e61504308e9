// The protocol's three forms: the run's own message alone, the error list,
// and the header values with the recapitulation.
#include <string>

#include <gtest/gtest.h>

#include "base/Cp1250.h"
#include "engine/DataChecker.h"
#include "support/DataFile.h"
#include "support/ScriptedServices.h"

namespace lorvik::test {
namespace {

// Runs one check on a checker of its own and returns the protocol, which is built from what the
// run left behind, so the run must come first. The checksum is passed on as given, not computed
// from the data, so a case can choose the CRC value it wants to see printed.
std::string ProtocolOf(const std::string& data, LocalDate today, std::uint16_t checksum,
                       const std::string& name = "12345678.01A") {
    const FixedDateClock clock(today);
    CDataChecker checker(clock);
    ScriptedServices ui;
    checker.RunOnData(data, name, checksum, ui);
    return checker.GetProtocol();
}

// Each line gets its CR LF, the last one too, so a closing "" in a list stands for an empty line.
std::string Lines(std::initializer_list<std::string_view> lines) { return JoinLines(lines, "\r\n"); }

TEST(Protocol, HeaderValuesOfTheExampleHeader) {
    // The example header of April 2004 (codes 65 and 00) with a payment to a
    // deposit account, checked on 10 April 2004.
    const std::string data = JoinLines({"UZ:A000000111111111101670404070404640086500", "NP:  A  B  ",
                                        "BZ:110000000000000010404080000450000000000010301800000000130308", "TE:X",
                                        TrailerFor(1, 1, 0, 0)});
    // Both ends of the 16-bit range: zero must still be printed, and 65535 must not come out
    // negative.
    for (std::uint16_t checksum : {std::uint16_t{0}, std::uint16_t{65535}}) {
        const std::string protocol = ProtocolOf(data, {2004, 4, 10}, checksum);
        // The values sit at fixed places: after UZ:A and six zeros the header holds 1111111111,
        // 0167, 040407 (shown as 07.04.2004) and 0404 (shown as 04.2004). The last date is the
        // 040408 of the record.
        const std::string expectedStart = Lines({
            "Verze kontr. programu:    1.1.8.0",
            "Jméno souboru:            12345678.01A"_w1250,
            "Číslo sběrného účtu:      1111111111"_w1250,
            "Pořadové číslo souboru:   0167"_w1250,
            checksum == 0 ? "CRC:                      0" : "CRC:                      65535",
            "Jméno podniku:            A  B"_w1250,
            "Datum vytvoření souboru:  07.04.2004"_w1250,
            "Období:                   04.2004"_w1250,
            "Datum v posledním BZ:     08.04.2004"_w1250,
            "",
        });
        EXPECT_EQ(protocol.substr(0, expectedStart.size()), expectedStart);
        EXPECT_EQ(protocol.find("Opravte"), std::string::npos);
        EXPECT_NE(protocol.find("\r\nVklady "), std::string::npos);
    }
}

TEST(Protocol, ErrorFormNumbersTheEntriesAndShowsColumnsFromOne) {
    // A line out of place (column 0 as reported) and a header fault.
    const std::string data = JoinLines({Put(kHeader, 4, "X"), kCompany, kRecord, kText, "?", kTrailer});
    const std::string protocol = ProtocolOf(data, kToday, 1234, "x.dat");
    // Under each excerpt every byte stands as two hex digits, the high one above the low one: U is
    // 5 over 5, Z is 5 over A, and the closing CR, a dot in the excerpt, is 0 over D. The 44
    // dashes span 43 characters and that CR. The checksum 1234 does not appear in this form.
    const std::string expected =
        Lines({"Verze kontr. programu:    1.1.8.0", "Jméno souboru:            x.dat"_w1250, "",
               "    Opravte si první chybu v datech a opakujte test!"_w1250, "",
               "Chyba č. 1 na řádku 1 ve sloupci 4"_w1250,
               "Popis chyby: Příznak CRC může být pouze znak A nebo N!"_w1250, "Opis dat:", "   !",
               "UZ:X000000111111111100012501152501640083141.", std::string(44, '-'),
               "55353333333333333333333333333333333333333330", "5AA8000000111111111100012501152501640083141D",
               "", "Chyba č. 2 na řádku 5 ve sloupci 1"_w1250,
               "Popis chyby: Chyba v datech. V řádku má být běžný záznam. Aplikace zkusí"_w1250,
               "najít další běžný záznam a pokračovat v kontrolách."_w1250, "Opis dat:", "!!", "?.", "--", "30",
               "FD", ""});
    EXPECT_EQ(protocol, expected);
}

TEST(Protocol, RunEndingMessageStandsAlone) {
    ScriptedServices ui(true);
    ui.BeginWaitCursor();
    // Press and answer are queued first because the run asks for them while it works. The header
    // is judged before that, so its error stays in the list although the protocol does not show
    // it.
    ui.QueueCancelPresses(1);
    ui.QueueAnswer(MsgAnswer::Yes);
    const FixedDateClock clock(kToday);
    CDataChecker checker(clock);
    // Header faults were found before the cancel; they are not shown.
    checker.RunOnData(JoinLines({"UZ:", kCompany, kRecord, kText, kTrailer}), "x.dat", 0, ui);
    EXPECT_EQ(checker.Errors().size(), 1u);
    EXPECT_EQ(checker.GetProtocol(), "Kontrola byla přerušena uživatelem."_w1250);
    EXPECT_EQ(checker.GetProtocol(), "Kontrola byla přerušena uživatelem."_w1250);
}

}  // namespace
}  // namespace lorvik::test
