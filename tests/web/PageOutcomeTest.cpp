// What the page's engine hands the page, run natively: the outcome of a
// check (a clean file, a faulty one, a volume missing, an unreadable file, a
// check that fails by itself), the lines around a fault and the page's
// texts, each held to the documented schema (docs/page-outcome.schema.json)
// and to what the protocol says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/SystemCalls.h"
#include "base/TextCodec.h"
#include "support/DataFile.h"
#include "support/SampleFiles.h"
#include "support/SchemaCheck.h"
#include "support/TempDir.h"
#include "support/ThrowingOpens.h"
#include "web/LinesAround.h"
#include "web/PageCheck.h"
#include "web/PageTexts.h"

namespace lorvik::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr LocalDate kToday{2025, 1, 20};
const std::string kName = "12345678.01A";

const Schema& DocumentedSchema() {
    static const Schema schema(json::parse(ReadFile(fs::path(LORVIK_DOCS_DIR) / "page-outcome.schema.json")));
    return schema;
}

struct Checked {
    json outcome;
    std::string protocol;  // UTF-8, LF
};

// The page's check of the data, saved as the first volume in dir; the
// outcome must be valid against the schema.
Checked CheckPage(const TempDir& dir, const std::string& data, bool asItStands = false) {
    WriteFile(dir / kName, data);
    web::PageCheckRequest request;
    request.firstVolume = dir / kName;
    request.today = kToday;
    request.checkAsItStands = asItStands;
    const web::PageCheckOutcome outcome = web::RunPageCheck(request);
    Checked checked{json::parse(outcome.json), Cp1250ToUtf8Lines(outcome.protocol)};
    EXPECT_EQ(DocumentedSchema().Violation(checked.outcome), "") << outcome.json;
    return checked;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

TEST(PageOutcome, CleanFileGivesTheProtocolsValuesAndTheRowsWithRecords) {
    const TempDir dir;
    const Checked checked = CheckPage(dir, ReadTestFile("golden/both-sections.dat"));
    const json& outcome = checked.outcome;
    EXPECT_EQ(outcome["result"], 0);
    EXPECT_EQ(outcome["faultCount"], 0);
    EXPECT_TRUE(outcome["failure"].is_null());
    EXPECT_TRUE(outcome["question"].is_null());
    ASSERT_TRUE(outcome["values"].is_object());

    // As the hand-written protocol of tests/data/golden/both-sections has them.
    const std::vector<std::pair<std::string, std::string>> header = {
        {"Jméno souboru", kName},
        {"Číslo sběrného účtu", "1111111111"},
        {"Pořadové číslo souboru", "0001"},
        {"CRC", "39073"},
        {"Jméno podniku", "Žluťoučký kůň"},
        {"Datum vytvoření souboru", "15.01.2025"},
        {"Období", "01.2025"},
        {"Datum v posledním BZ", "31.01.2025"},
    };
    ASSERT_EQ(outcome["values"]["header"].size(), header.size());
    for (std::size_t i = 0; i < header.size(); ++i) {
        EXPECT_EQ(outcome["values"]["header"][i]["label"], header[i].first);
        EXPECT_EQ(outcome["values"]["header"][i]["value"], header[i].second);
    }
    // The rows with records only: the home bank's deposits and undetermined
    // records are left out, its sum follows its rows, other banks come last.
    struct Row {
        std::string group, label, count11, sum11, count32, sum32;
    };
    const std::vector<Row> rows = {
        {"", "Celkem", "5", "1 010 124,44 Kč", "3", "3 000,07 Kč"},
        {"ZQ, a.s.", "Lemva", "2", "123,46 Kč", "0", "0,00 Kč"},
        {"ZQ, a.s.", "Běžné účty", "0", "0,00 Kč", "1", "500,00 Kč"},
        {"ZQ, a.s.", "Úvěry", "1", "1 000 000,00 Kč", "0", "0,00 Kč"},
        {"ZQ, a.s.", "Symbols", "0", "0,00 Kč", "1", "0,07 Kč"},
        {"ZQ, a.s.", "Kartové účty", "1", "0,99 Kč", "0", "0,00 Kč"},
        {"ZQ, a.s.", "Celkem", "4", "1 000 124,45 Kč", "2", "500,07 Kč"},
        {"", "Ostatní banky", "1", "9 999,99 Kč", "1", "2 500,00 Kč"},
    };
    const json& recap = outcome["values"]["recap"];
    ASSERT_EQ(recap.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].label);
        EXPECT_EQ(recap[i]["group"], rows[i].group);
        EXPECT_EQ(recap[i]["label"], rows[i].label);
        EXPECT_EQ(recap[i]["shown"], json({{"count11", rows[i].count11},
                                            {"sum11", rows[i].sum11},
                                            {"count32", rows[i].count32},
                                            {"sum32", rows[i].sum32}}));
    }
    EXPECT_EQ(recap[0]["sum11"], "101012444");  // hundredths, for the chart's scale
    EXPECT_EQ(recap[0]["count32"], 3);
}

TEST(PageOutcome, FaultsCarryTheProtocolsHeadingsAndTheirFields) {
    const TempDir dir;
    std::string data = ValidSample(kToday, "\r\n", 3);
    data[3] = 'a';                          // the CRC flag: U3 in line 1, column 4
    data[data.find("BZ:11") + 7] = 'X';     // a digit of the first amount
    const Checked checked = CheckPage(dir, data);
    const json& outcome = checked.outcome;
    EXPECT_EQ(outcome["result"], 0);
    EXPECT_TRUE(outcome["values"].is_null());
    ASSERT_GE(outcome["faultCount"].get<int>(), 2);
    ASSERT_EQ(outcome["faults"].size(), outcome["faultCount"].get<std::size_t>());

    const json& first = outcome["faults"][0];
    EXPECT_EQ(first["code"], "U3");
    EXPECT_EQ(first["title"], "Chyba č. 1");
    EXPECT_EQ(first["heading"], "Chyba č. 1 na řádku 1 ve sloupci 4");
    EXPECT_EQ(first["chars"][3], "a");
    EXPECT_EQ(first["fields"][1], json({{"name", "Příznak CRC"}, {"column", 3}, {"width", 1}}));
    EXPECT_EQ(first["fields"][3]["name"], "Číslo sběrného účtu");  // the protocol's label

    // Every fault the protocol lists has the page's heading, in the same order.
    std::vector<std::string> protocolHeadings;
    for (const std::string& line : LinesOf(checked.protocol)) {
        if (line.starts_with("Chyba č. ")) protocolHeadings.push_back(line);
    }
    ASSERT_FALSE(protocolHeadings.empty());
    for (std::size_t i = 0; i < protocolHeadings.size(); ++i) {
        EXPECT_EQ(outcome["faults"][i]["heading"], protocolHeadings[i]);
        EXPECT_EQ(outcome["faults"][i]["title"], "Chyba č. " + std::to_string(i + 1));
    }
}

TEST(PageOutcome, IdenticalPairsAreOneGroupCountedPastTheFaultsKept) {
    // Five records whose month is not the header's period: one pair, five
    // faults, of which the check keeps two in detail.
    const TempDir dir;
    std::string data = ValidSample(kToday, "\r\n", 5);
    data.replace(30, 4, "2412");
    WriteFile(dir / kName, data);
    web::PageCheckRequest request;
    request.firstVolume = dir / kName;
    request.today = kToday;
    request.maxFaults = 2;
    const json outcome = json::parse(web::RunPageCheck(request).json);
    EXPECT_EQ(DocumentedSchema().Violation(outcome), "");
    ASSERT_EQ(outcome["faults"].size(), 2u);
    const json& first = outcome["faults"][0];
    ASSERT_TRUE(first["explain"].is_object()) << first;
    ASSERT_TRUE(first["foundToExpected"].is_string()) << first;
    const json& group = outcome["groups"][first["group"].get<std::size_t>()];
    EXPECT_EQ(group["first"], 0);
    EXPECT_EQ(group["count"], 5);
    EXPECT_EQ(group["lastLine"], 11);  // the fifth record
    EXPECT_EQ(outcome["faults"][1]["group"], first["group"]);
}

TEST(PageOutcome, CorrectedCopyIsWrittenVolumeByVolumeAndTheCheckedDataIsOnlyRead) {
    // Two volumes: blanks past the longest company name in the first (a
    // safe fix: cut at its end), the trailer's count wrong in the second (a
    // fix to confirm).
    const TempDir dir;
    const std::string valid = ValidSample(kToday, "\r\n", 3);
    const std::size_t cut = valid.find("BZ:", valid.find("BZ:") + 1);
    const auto named = [&](int width) {
        std::string first = valid.substr(0, cut);
        const std::size_t name = first.find("NP:");
        const std::size_t end = first.find('\r', name);
        return first.insert(end, static_cast<std::size_t>(width) - (end - name), ' ');
    };
    const std::string first = named(26);
    std::string second = valid.substr(cut);
    second.replace(second.find("KZ:") + 3, 7, "0000004");
    const std::string nameB = kName.substr(0, kName.size() - 1) + "B";
    WriteFile(dir / kName, first);
    WriteFile(dir / nameB, second);
    web::PageCheckRequest request;
    request.firstVolume = dir / kName;
    request.today = kToday;
    const web::PageCheckOutcome checked = web::RunPageCheck(request);
    const json outcome = json::parse(checked.json);
    EXPECT_EQ(DocumentedSchema().Violation(outcome), "");
    ASSERT_EQ(outcome["volumes"].size(), 2u);
    ASSERT_TRUE(outcome["corrections"].is_object()) << outcome;
    EXPECT_EQ(outcome["corrections"]["safe"], true);
    EXPECT_FALSE(outcome["corrections"]["confirm"].empty());

    const std::string counted = valid.substr(cut);
    struct Case {
        bool withConfirmed;
        std::string second;
    };
    for (const Case& c : {Case{false, second}, Case{true, counted}}) {
        const fs::path copy = dir / (c.withConfirmed ? "all" : "safe");
        EXPECT_EQ(web::WriteCorrectedCopy(checked, c.withConfirmed, copy.string()), (copy / kName).string());
        EXPECT_EQ(ReadFile(copy / kName), named(23)) << c.withConfirmed;
        EXPECT_EQ(ReadFile(copy / nameB), c.second) << c.withConfirmed;
    }
    EXPECT_EQ(ReadFile(dir / kName), first);
    EXPECT_EQ(ReadFile(dir / nameB), second);
}

TEST(PageOutcome, MissingVolumeAsksAndCheckingAsItStandsAnswers) {
    const TempDir dir;
    const std::string data = ReadTestFile("golden/seven-errors.dat");  // no trailer: the data continues
    const Checked asked = CheckPage(dir, data);
    EXPECT_EQ(asked.outcome["result"], 1223);
    EXPECT_TRUE(asked.outcome["failure"].is_string());
    EXPECT_EQ(asked.outcome["missingVolume"], "12345678.01B");
    EXPECT_NE(asked.outcome["question"].get<std::string>().find("12345678.01B"), std::string::npos);
    EXPECT_TRUE(asked.outcome["values"].is_null());

    const Checked answered = CheckPage(dir, data, true);
    EXPECT_EQ(answered.outcome["result"], 0);
    EXPECT_TRUE(answered.outcome["question"].is_null());
    EXPECT_TRUE(answered.outcome["missingVolume"].is_null());
    // The question answered is told as a notice.
    const json question = {{"kind", "question"}, {"text", asked.outcome["question"]}};
    const json& notices = answered.outcome["notices"];
    EXPECT_NE(std::find(notices.begin(), notices.end(), question), notices.end()) << notices.dump();
}

TEST(PageOutcome, UnreadableFileIsAFailureWithItsText) {
    const TempDir dir;
    web::PageCheckRequest request;
    request.firstVolume = dir / kName;  // never written
    request.today = kToday;
    const web::PageCheckOutcome page = web::RunPageCheck(request);
    const json outcome = json::parse(page.json);
    EXPECT_EQ(DocumentedSchema().Violation(outcome), "") << page.json;
    EXPECT_NE(outcome["result"], 0);
    EXPECT_TRUE(outcome["failure"].is_string());
    EXPECT_TRUE(outcome["values"].is_null());
    EXPECT_EQ(outcome["faultCount"], 0);
}

// A check that fails by itself (not by its input) gives the number the
// schema documents, the negative one of an exception that is no standard
// one too, with the failure text naming it.
TEST(PageOutcome, FailuresOfTheCheckItselfGiveTheDocumentedNumbers) {
    const TempDir dir;
    WriteFile(dir / kName, ValidSample(kToday));
    for (const CheckFailureCase& c : CheckFailureCases()) {
        SCOPED_TRACE(c.what);
        ThrowingOpens calls(kName, c.raise);
        web::PageCheckRequest request;
        request.firstVolume = dir / kName;
        request.today = kToday;
        web::PageCheckOutcome page;
        {
            const ScopedSystemCalls scoped(calls);
            page = web::RunPageCheck(request);
        }
        const json outcome = json::parse(page.json);
        EXPECT_EQ(DocumentedSchema().Violation(outcome), "") << page.json;
        EXPECT_EQ(outcome["result"], c.result);
        EXPECT_EQ(outcome["failure"].get<std::string>().rfind(c.failureStart, 0), 0u) << outcome["failure"];
        EXPECT_TRUE(outcome["values"].is_null());
    }
}

TEST(PageOutcome, LinesAroundAFaultAreNumberedAndShownByCharacter) {
    const TempDir dir;
    WriteFile(dir / kName, ValidSample(kToday, "\r\n", 3));
    const json lines = json::parse(web::LinesJson({dir / kName}, 2, 4));
    EXPECT_EQ(DocumentedSchema().Violation(lines, "lines"), "");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["line"], 2);
    EXPECT_EQ(lines[2]["line"], 4);
    const json& company = lines[0]["chars"];
    EXPECT_EQ(std::vector<std::string>(company.begin(), company.begin() + 4),
              (std::vector<std::string>{"N", "P", ":", "F"}));
    EXPECT_EQ(company.back(), "\u240D");  // the CR as its picture; the LF after it is the line end's

    // Past the end of the data: none; a volume gone: none either.
    EXPECT_EQ(web::LinesJson({dir / kName}, 100, 110), "[]");
    EXPECT_EQ(web::LinesJson({dir / "12345678.01B"}, 1, 3), "[]");
}

TEST(PageTexts, EveryTextIsDocumentedAndTheProgramsWordsAreItsOwn) {
    const json texts = json::parse(web::PageTextsJson());
    EXPECT_EQ(DocumentedSchema().Violation(texts, "texts"), "");
    // The dialog's buttons without their access keys, their access keys,
    // and the texts of a run, as the dialog has them.
    const std::pair<const char*, const char*> programsWords[] = {
        {"checkButton", "Kontrola"},
        {"cancelButton", "Storno"},
        {"printButton", "Tisk"},
        {"yesButton", "Ano"},
        {"noButton", "Ne"},
        {"checkKey", "k"},
        {"cancelKey", "s"},
        {"yesKey", "a"},
        {"noKey", "n"},
        {"checking", "Kontroluji data, čekejte prosím..."},
        {"cancelled", "Kontrola byla přerušena uživatelem."},
        {"paymentSum", "Součet úhrad"},
    };
    for (const auto& [key, text] : programsWords) EXPECT_EQ(texts[key], text) << key;
}

TEST(PageTexts, TheTemplateIsFilledWithEveryText) {
    const std::string page = web::FillPageTemplate(ReadFile(LORVIK_PAGE_TEMPLATE));
    EXPECT_EQ(page.find("{{"), std::string::npos);
    for (const char* expected : {
             "<title>Lorvik – kontrola datového souboru</title>",
             "<button type=\"button\" id=\"check-button\" accesskey=\"k\" disabled>Kontrola</button>",
             "<section id=\"notices\" aria-label=\"Upozornění\"",
             "<th scope=\"col\">Kód</th><th scope=\"col\">Popis chyby</th>",
             "<th scope=\"col\">Úhrad</th><th scope=\"col\">Součet úhrad</th>",
             "<caption>Rekapitulace</caption>",
         }) {
        EXPECT_NE(page.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(web::FillPageTemplate("<b>{{pageTitle}}</b>"), "<b>Lorvik – kontrola datového souboru</b>");
    EXPECT_THROW(web::FillPageTemplate("<b>{{noSuchText}}</b>"), std::invalid_argument);
    EXPECT_THROW(web::FillPageTemplate("<b>{{pageTitle</b>"), std::invalid_argument);
    // The manifest is filled in as well and stays JSON.
    const json manifest = json::parse(web::FillManifestTemplate(R"({"name": "{{pageTitle}}", "d": "{{chosenFiles}}"})"));
    EXPECT_EQ(manifest["name"], "Lorvik – kontrola datového souboru");
    EXPECT_EQ(manifest["d"], "Vybráno: {names}");
}

TEST(PageOutcomeSchema, BrokenOutcomesAreNotValid) {
    const TempDir dir;
    const json valid = CheckPage(dir, ReadTestFile("golden/both-sections.dat")).outcome;
    std::string faulty = ValidSample(kToday);
    faulty[3] = 'a';
    const json withFault = CheckPage(dir, faulty).outcome;
    ASSERT_FALSE(withFault["faults"].empty());

    struct {
        const char* what;
        const json& base;
        std::function<void(json&)> breakIt;
    } broken[] = {
        {"a missing member", valid, [](json& j) { j.erase("question"); }},
        {"an unknown member", valid, [](json& j) { j["extra"] = 1; }},
        {"a label the protocol has not", valid, [](json& j) { j["values"]["header"][0]["label"] = "Soubor"; }},
        {"a sum as a number", valid, [](json& j) { j["values"]["recap"][0]["sum11"] = 5; }},
        {"an amount not as the protocol writes it", valid,
         [](json& j) { j["values"]["recap"][0]["shown"]["sum11"] = "1010124.44"; }},
        {"an unknown rule code", withFault, [](json& j) { j["faults"][0]["code"] = "B27"; }},
        {"a heading with a column 0", withFault,
         [](json& j) { j["faults"][0]["heading"] = "Chyba č. 1 na řádku 1 ve sloupci 0"; }},
        {"a notice of an unknown kind", withFault, [](json& j) { j["notices"] = json::array({json{{"kind", "error"}, {"text", ""}}}); }},
        {"a negative result but the uncaught exception's", valid, [](json& j) { j["result"] = -1; }},
    };
    for (const auto& b : broken) {
        json copy = b.base;
        b.breakIt(copy);
        EXPECT_NE(DocumentedSchema().Violation(copy), "") << b.what;
    }
}

}  // namespace
}  // namespace lorvik::test
