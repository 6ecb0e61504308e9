// lorvik-check run as a process over small data files made here: its
// statuses, its JSON (parsed back and checked against the documented
// schema), its ordering under parallel jobs, and its protocol copies against
// what lorvik INPUT OUTPUT writes; in process, the report of a check that
// fails by itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <new>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/SchemaCheck.h"
#include "base/Clock.h"
#include "base/TextCodec.h"
#include "engine/UiServices.h"
#include "cli/FileCheck.h"
#include "cli/Report.h"
#include "cli/UnattendedCheck.h"
#include "base/ProgramVersion.h"
#include "base/SystemCalls.h"
#include "engine/Fault.h"
#include "support/ByteSum.h"
#include "support/FaultRecorder.h"
#include "support/Process.h"
#include "support/TempDir.h"
#include "support/ThrowingOpens.h"

namespace lorvik::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The path of the built program comes from the build as a macro; the tests start lorvik-check as a
// process through it.
const std::string kProgram = LORVIK_CHECK_PROGRAM;

// The data files below are made for this day.
constexpr LocalDate kToday{2024, 4, 10};
// Must name the same day as kToday: the program gets this text, the in-process runs get m_clock,
// and their outputs are compared byte for byte.
const std::string kTodayOption = "--today=2024-04-10";

// ---------------------------------------------------------------------------
// Data files

std::string Digits(std::int64_t value, std::size_t width) {
    // Pads with zeros on the left, so 167 in width 4 gives 0167. The value must be non-negative
    // and no longer than the width: the subtraction is unsigned, and a longer value would ask for
    // an enormous string.
    std::string text = std::to_string(value);
    return std::string(width - text.size(), '0') + text;
}

// The last line gets its CR LF like the others; tests that need a file without it cut it off with
// WithoutTrailingLineEnd.
std::string DataFile(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// Builds the 43 characters of the first record. The flag is column 4, the creation date columns 25
// to 30 and the period columns 31 to 34; columns expected in the tests below rest on these widths,
// so a field must not change its length.
std::string Header(const std::string& creation = "240410", const std::string& period = "2404", char crcFlag = 'A') {
    return std::string("UZ:") + crcFlag + "000000" + "1111111111" + "0167" + creation + period + "64008" + "31" + "41";
}

// A payment to a home-bank client account; amount is the 15-character field.
std::string Payment(const std::string& amount, const std::string& date = "240405") {
    // The amount must be 15 characters wide: it then fills columns 6 to 20, and the whole record
    // has 63. It is passed as text rather than as a number so that a letter can be put into it.
    return "BZ:11" + amount + date + "0000450" + "000000" + "0001624018" + "0000000013" + "0308";
}

// Gives 47 characters: 3 for the prefix, then twice a count of 7 digits and a sum of 15. The
// second pair stays zero, as the payments made here count in the first. Trailer(1, 100) begins
// with KZ:0000001000000000000100.
std::string Trailer(std::int64_t nCount11, std::int64_t llSum11) {
    return "KZ:" + Digits(nCount11, 7) + Digits(llSum11, 15) + Digits(0, 7) + Digits(0, 15);
}

// Writes two lines per amount after the header and the name, then a trailer whose count and sum
// come from the same amounts, so the file agrees with itself for whatever list it is given.
// Amounts 100 and 200 give 7 lines and a trailer of 2 and 300. The three dates are parameters so
// that the file can be made to fit another day.
std::string ValidFile(const std::vector<std::int64_t>& amounts, const std::string& creation = "240410",
                      const std::string& period = "2404", const std::string& date = "240405") {
    std::vector<std::string> lines{Header(creation, period), "NP:FIRMA"};
    std::int64_t sum = 0;
    for (std::int64_t amount : amounts) {
        lines.push_back(Payment(Digits(amount, 15), date));
        lines.push_back("TE:MZDA");
        sum += amount;
    }
    lines.push_back(Trailer(static_cast<std::int64_t>(amounts.size()), sum));
    return DataFile(lines);
}

// The index counts from 0 within the field and must be below 15. The field starts in column 6, so
// a letter at index 13 stands in column 6 + 13 = 19 of its record.
std::string AmountWithLetterAt(std::size_t index) {
    std::string amount = "000000000012345";
    amount[index] = 'X';
    return amount;
}

// The lines of a file with eleven faults of several kinds.
std::vector<std::string> FaultyLines() {
    std::vector<std::string> lines{Header("240410", "2404", 'X'), "NP:FIRMA", Payment(AmountWithLetterAt(13)),
                                   "TE:MZDA", "VS:12A4"};
    for (std::size_t k = 0; k < 6; ++k) {
        lines.push_back(Payment(AmountWithLetterAt(k)));
        lines.push_back(k < 5 ? "TE:MZDA" : "TE:MZ\x01" "A");
    }
    // Counts all seven payments as if no letter stood in them: 7 * 12345 = 86415. The list of
    // expected faults has none for this line.
    lines.push_back(Trailer(7, 86415));
    lines.push_back("NAVIC");
    return lines;
}

std::string FaultyFile() { return DataFile(FaultyLines()); }

// A fault of FaultyFile as lorvik-check lists it: the fault (its message is
// held against the classic protocol instead), and the record kind and field
// its JSON names.
struct ListedFault {
    // Its message is left empty by Listed, so code that compares messages must take them from
    // elsewhere.
    Fault fault;
    const char* record;  // nullptr: the record sequence
    const char* field;
};

// The fault at the column the protocol prints, with the bytes of its line as
// the check read it: the line and its CR.
ListedFault Listed(Rule rule, const char* record, const char* field, int line, int printedColumn, int length) {
    Fault fault = ExpectedFault(rule, "", line, printedColumn, length);
    // Lines count from 1 and the vector from 0. The CR belongs to the bytes of a line and the LF
    // does not, so the data of a fault ends with 0D.
    fault.lineBytes = FaultyLines()[static_cast<std::size_t>(line - 1)] + "\r";
    return {fault, record, field};
}

// The faults of FaultyFile in the order they are found.
const std::vector<ListedFault> kFaultyFileFaults = {
    Listed(Rule::U3, "UZ", "crc_flag", 1, 4, 1),  Listed(Rule::B5, "BZ", "amount", 3, 19, 1),
    Listed(Rule::S4, "VS", "symbol", 5, 6, 1),    Listed(Rule::B5, "BZ", "amount", 6, 6, 1),
    Listed(Rule::B5, "BZ", "amount", 8, 7, 1),    Listed(Rule::B5, "BZ", "amount", 10, 8, 1),
    Listed(Rule::B5, "BZ", "amount", 12, 9, 1),   Listed(Rule::B5, "BZ", "amount", 14, 10, 1),
    Listed(Rule::B5, "BZ", "amount", 16, 11, 1),  Listed(Rule::T4, "TE", "text", 17, 6, 1),
    Listed(Rule::R3, nullptr, "line", 19, 1, 6),
};

// Bytes as the JSON's "data" shows them: two hex digits a byte.
std::string Hex(const std::string& bytes) {
    std::string hex;
    // The casts matter where char is signed: a byte above 7F would otherwise be negative and give
    // an index outside the digits. The CR, byte 0D, gives the digits 0 and D.
    for (char c : bytes) {
        hex += "0123456789ABCDEF"[static_cast<unsigned char>(c) >> 4];
        hex += "0123456789ABCDEF"[static_cast<unsigned char>(c) & 0x0F];
    }
    return hex;
}

// ---------------------------------------------------------------------------
// The JSON output

const Schema& DocumentedSchema() {
    // Read and parsed on the first call and then kept until the program ends, so the returned
    // reference stays valid and later calls cost nothing.
    static const Schema schema(json::parse(ReadFile(fs::path(LORVIK_DOCS_DIR) / "lorvik-check.schema.json")));
    return schema;
}

// Works like DocumentedSchema but for objects whose schema member is 2. The two are kept apart
// because each must refuse what belongs to the other version.
const Schema& SchemaVersion2() {
    static const Schema schema(json::parse(ReadFile(fs::path(LORVIK_DOCS_DIR) / "lorvik-check.v2.schema.json")));
    return schema;
}

// Every line of the output as JSON, each checked against the schema of the
// version it names.
std::vector<json> JsonLines(const std::string& out) {
    std::vector<json> objects;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        // A fatal assertion cannot stand here, since it needs a function that returns nothing. If
        // the line end is missing, the rest of the text is still taken as a line and start moves
        // to the end, so the loop comes to its end.
        EXPECT_NE(end, std::string::npos) << "the last line has no line end";
        const std::string line = out.substr(start, end - start);
        // A line that is not JSON makes parse throw, which fails the calling test at once.
        objects.push_back(json::parse(line));
        // The object picks its own schema, so callers that expect a certain version must also look
        // at this member. Whatever is not 1 is held to version 2.
        const Schema& schema = objects.back()["schema"] == 1 ? DocumentedSchema() : SchemaVersion2();
        const std::string violation = schema.Violation(objects.back());
        EXPECT_EQ(violation, "") << line;
        start = end == std::string::npos ? out.size() : end + 1;
    }
    return objects;
}

void ExpectFaults(const json& errors, const std::vector<ListedFault>& expected) {
    // Keeps the loop from reading past the shorter list. On failure it leaves this helper alone;
    // the calling test goes on and is still counted as failed.
    ASSERT_EQ(errors.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("error " + std::to_string(i + 1));
        const json& error = errors[i];
        const Fault& fault = expected[i].fault;
        EXPECT_EQ(error["rule"], std::string(InfoOf(fault.rule).code));
        // Both branches are made json so that the conditional has one type; nullptr becomes a JSON
        // null, as for the line that belongs to no record.
        EXPECT_EQ(error["record"], expected[i].record ? json(expected[i].record) : json(nullptr));
        EXPECT_EQ(error["field"], expected[i].field);
        EXPECT_EQ(error["line"], fault.line);
        // The JSON must give the column that PrintedColumn works out, the same number the protocol
        // shows, so that both outputs point at one place.
        EXPECT_EQ(error["column"], PrintedColumn(fault));
        EXPECT_EQ(error["length"], fault.count);
        EXPECT_EQ(error["data"], Hex(fault.lineBytes));
    }
}

// ---------------------------------------------------------------------------
// The protocol of lorvik INPUT OUTPUT

// Nobody answers: the same decisions as lorvik INPUT OUTPUT in a batch job.
class BatchServices : public NoDialogServices {
public:
    MsgAnswer MessageBox(MsgKind kind, std::string_view, MsgIcon) override {
        // InsertMedium is answered with No, whatever the text and the icon; for the other kinds
        // UnansweredAnswer decides.
        return kind == MsgKind::InsertMedium ? MsgAnswer::No : UnansweredAnswer(kind);
    }
    bool IsInteractive() const override { return false; }
};

// What lorvik INPUT OUTPUT writes for input, made in-process into folder.
std::string ClassicOutput(const fs::path& input, const fs::path& folder, const Clock& clock) {
    // The input's name with .txt added is also the name of a copy under --protocol-dir, so the two
    // can be paired by name. The folder must therefore not be the one that holds the copies.
    const fs::path output = folder / (input.filename().string() + ".txt");
    BatchServices ui;
    // The result is not looked at: an input that cannot be read still leaves a text in the output,
    // and the tests compare that text too.
    RunUnattendedCheck(input.string(), output.string(), ui, clock);
    return ReadFile(output);
}

struct ProtocolEntry {
    int lineNumber;
    int column;
    std::string message;  // UTF-8, LF
    std::string hex;      // the excerpt's two digit lines, byte by byte
};

std::vector<ProtocolEntry> ProtocolEntries(const std::string& protocol) {
    // The conversion must come before the search: the pattern holds Czech letters in UTF-8, and
    // the JSON messages the entries are compared with are UTF-8 as well.
    const std::string text = Cp1250ToUtf8(protocol);
    // The message may run over several lines, so it is matched as briefly as possible, up to the
    // heading of the data. Three lines after the heading are passed over; the next two hold the
    // high and the low hex digits. A dot does not match a line end, which keeps each part on its
    // own line.
    static const std::regex kEntry(
        "Chyba č\\. \\d+ na řádku (\\d+) ve sloupci (\\d+)\r\nPopis chyby: ([\\s\\S]*?)\r\nOpis dat:\r\n"
        ".*\r\n.*\r\n.*\r\n(.*)\r\n(.*)\r\n");
    std::vector<ProtocolEntry> entries;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kEntry); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        ProtocolEntry entry{std::stoi(m[1]), std::stoi(m[2]), {}, {}};
        for (char c : m[3].str()) {
            // Lines within a JSON message are parted by LF alone, so the CR is dropped before the
            // two are compared.
            if (c != '\r') entry.message += c;
        }
        const std::string high = m[4], low = m[5];
        // Joins each digit with the one below it. The bytes of BZ, 42 and 5A, stand as 45 over 2A
        // and come out as 425A, the form Hex gives. The loop ends with the shorter line, so
        // unequal lines show up later as a difference in the data.
        for (std::size_t i = 0; i < high.size() && i < low.size(); ++i) {
            entry.hex += high[i];
            entry.hex += low[i];
        }
        entries.push_back(entry);
    }
    return entries;
}

// ---------------------------------------------------------------------------

class LorvikCheck : public ::testing::Test {
protected:
    fs::path Write(const std::string& name, const std::string& bytes) {
        // GoogleTest makes a new fixture object for each test, and with it a new m_dir, so tests
        // can use the same file names without meeting each other's files.
        const fs::path path = m_dir / name;
        WriteFile(path, bytes);
        return path;
    }
    ProcessResult Check(std::vector<std::string> args) {
        // The day goes onto the command line first, so results do not depend on the date on which
        // the tests run. Tests that need another day call RunProgram themselves, as --today would
        // otherwise stand there twice.
        args.insert(args.begin(), kTodayOption);
        return RunProgram(kProgram, args);
    }

    TempDir m_dir;
    // Gives the in-process runs the day that kTodayOption gives the program; if the two differed,
    // notices and date errors would differ as well.
    const FixedDateClock m_clock{kToday};
};

TEST_F(LorvikCheck, CleanFileGivesOkWithItsHeaderValuesTotalsAndByteSum) {
    const std::string bytes = ValidFile({12345, 50000});
    const std::string path = Write("12345678.01A", bytes).string();

    const ProcessResult text = Check({path});
    EXPECT_EQ(text.exit, 0);
    EXPECT_EQ(text.out, path + ": OK\n");  // no colours into a file

    const ProcessResult out = Check({"--format=json", path});
    EXPECT_EQ(out.exit, 0);
    EXPECT_EQ(out.err, "");
    const std::vector<json> files = JsonLines(out.out);
    ASSERT_EQ(files.size(), 1u);
    const json& file = files[0];
    EXPECT_EQ(file["file"], path);
    EXPECT_EQ(file["status"], "ok");
    EXPECT_EQ(file["result"], 0);
    EXPECT_EQ(file["name"], "12345678.01A");
    // The sum covers the file as it was written, line ends included.
    EXPECT_EQ(file["checksum"], ByteSum(bytes));
    // These are the fields that Header wrote, read back from their columns, with the name from the
    // NP record. The last date is that of the payments, 240405, and not the creation date, 240410.
    EXPECT_EQ(file["header"], json::parse(R"({"pooling_account": "1111111111", "file_seq_no": "0167",
        "creation_date": "240410", "period": "2404", "company_name": "FIRMA", "payment_turnover_code": 31,
        "collection_turnover_code": 41, "last_transaction_date": "240405"})"));
    EXPECT_EQ(file["warnings"], json::array());
    EXPECT_EQ(file["error_count"], 0);
    EXPECT_EQ(file["errors"], json::array());

    const json& totals = file["totals"];
    EXPECT_EQ(totals["complete"], true);
    EXPECT_EQ(totals["all"], json::parse(R"({"payments": {"count": 2, "sum": 62345},
                                            "collections": {"count": 0, "sum": 0}})"));
    // Both payments go to home-bank accounts, so the row for the home bank must equal the row for
    // everything.
    EXPECT_EQ(totals["home_bank"], totals["all"]);
    // Every record stands in exactly one row.
    std::int64_t count = 0, sum = 0;
    // Adds up the eight single rows and leaves out all and home_bank, which would count the same
    // records again. 12345 + 50000 = 62345 must come out whichever row takes the account; a record
    // in two rows or in none would change the totals.
    for (const char* row : {"deposits", "lemvo", "current_accounts", "loans", "symbols", "card_accounts",
                            "undetermined", "other_banks"}) {
        count += totals[row]["payments"]["count"].get<std::int64_t>();
        sum += totals[row]["payments"]["sum"].get<std::int64_t>();
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(sum, 62345);
}

TEST_F(LorvikCheck, EveryErrorIsListedInOrderAndTheFirstSevenAreTheProtocolsEntries) {
    const fs::path path = Write("22222222.01A", FaultyFile());

    const ProcessResult out = Check({"--format=json", path.string()});
    EXPECT_EQ(out.exit, 1);
    const std::vector<json> files = JsonLines(out.out);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]["status"], "errors");
    // The expected list has eleven entries. The count is compared with its size, so an entry added
    // to FaultyLines needs one there too.
    EXPECT_EQ(files[0]["error_count"], kFaultyFileFaults.size());
    EXPECT_EQ(files[0]["totals"]["complete"], false);  // records with bad amounts were not counted
    const json& errors = files[0]["errors"];
    ExpectFaults(errors, kFaultyFileFaults);

    const TempDir classic;
    const std::vector<ProtocolEntry> entries = ProtocolEntries(ClassicOutput(path, classic.Path(), m_clock));
    // The protocol ends after seven entries while the JSON lists all eleven. The loop compares
    // them by position, so both outputs must keep the order in which the errors are found.
    ASSERT_EQ(entries.size(), 7u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i + 1));
        EXPECT_EQ(errors[i]["line"], entries[i].lineNumber);
        EXPECT_EQ(errors[i]["column"], entries[i].column);
        EXPECT_EQ(errors[i]["message"], entries[i].message);
        EXPECT_EQ(errors[i]["data"], entries[i].hex);
    }

    const ProcessResult text = Check({path.string()});
    EXPECT_EQ(text.exit, 1);
    EXPECT_EQ(text.out, path.string() + ": 11 errors\n"
                        "  first error: line 1, column 4 [U3]: Příznak CRC může být pouze znak A nebo N!\n");
}

TEST_F(LorvikCheck, MaxErrorsShortensTheListButNotTheCount) {
    const std::string path = Write("22222222.01A", FaultyFile()).string();
    const std::vector<ListedFault> firstThree(kFaultyFileFaults.begin(), kFaultyFileFaults.begin() + 3);

    // The option is written with an equals sign here and as a separate argument below, so both
    // forms are held to the same meaning.
    const std::vector<json> three = JsonLines(Check({"--format=json", "--max-errors=3", path}).out);
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(three[0]["error_count"], kFaultyFileFaults.size());
    ExpectFaults(three[0]["errors"], firstThree);

    const ProcessResult none = Check({"--format=json", "--max-errors", "0", path});
    // An empty list does not make the file a good one: the status follows the number of errors
    // found, not the number listed.
    EXPECT_EQ(none.exit, 1);
    const std::vector<json> noneListed = JsonLines(none.out);
    ASSERT_EQ(noneListed.size(), 1u);
    EXPECT_EQ(noneListed[0]["error_count"], kFaultyFileFaults.size());
    EXPECT_EQ(noneListed[0]["errors"], json::array());
}

TEST_F(LorvikCheck, VolumesAreJoinedWithoutQuestions) {
    const std::string bytes = ValidFile({12345});
    // The last 20 bytes are 18 characters of the trailer and its CR LF, so the first volume breaks
    // off in the middle of a record.
    const std::size_t cut = bytes.size() - 20;  // inside the trailer record
    const fs::path first = Write("12345678.01A", bytes.substr(0, cut));

    // Only the first volume: checked as it stands, without a prompt.
    const ProcessResult alone = Check({"--format=json", first.string()});
    EXPECT_EQ(alone.exit, 1);
    EXPECT_EQ(alone.err, "");
    const std::vector<json> aloneFiles = JsonLines(alone.out);
    ASSERT_EQ(aloneFiles.size(), 1u);
    EXPECT_EQ(aloneFiles[0]["status"], "errors");
    // A first volume on its own is summed over its own bytes and not over what the whole file
    // would hold.
    EXPECT_EQ(aloneFiles[0]["checksum"], ByteSum(bytes.substr(0, cut)));

    // With the continuation volume there, it is taken.
    Write("12345678.01B", bytes.substr(cut));
    // The command line still names the first volume alone; the program finds the .01B beside it.
    // The name reported stays that of the first, while the sum now covers both.
    const ProcessResult joined = Check({"--format=json", first.string()});
    EXPECT_EQ(joined.exit, 0);
    EXPECT_EQ(joined.err, "");
    const std::vector<json> files = JsonLines(joined.out);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]["status"], "ok");
    EXPECT_EQ(files[0]["name"], "12345678.01A");
    EXPECT_EQ(files[0]["checksum"], ByteSum(bytes));
}

TEST_F(LorvikCheck, UnreadableFilesExitTwoAndTheOthersAreStillChecked) {
    const std::string clean = Write("11111111.01A", ValidFile({100})).string();
    // This file is not created, so the program meets a path that is not there between two that
    // are.
    const std::string missing = m_dir / "33333333.01A";
    const std::string faulty = Write("22222222.01A", FaultyFile()).string();
    const std::string badName = Write("data.txt", ValidFile({100})).string();

    const ProcessResult out = Check({"--format=json", clean, missing, faulty, badName});
    // The 2 for files that could not be checked outweighs the 1 for a file with errors.
    EXPECT_EQ(out.exit, 2);
    const std::vector<json> files = JsonLines(out.out);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0]["status"], "ok");
    EXPECT_EQ(files[2]["status"], "errors");
    EXPECT_EQ(files[2]["error_count"], kFaultyFileFaults.size());

    // Holds references to files and to the two paths, which all outlive the loop. 2 is the number
    // for a missing file, and 87 is the one for a name against the convention.
    struct {
        const json& file;
        const std::string& path;
        int result;
    } failed[] = {{files[1], missing, 2}, {files[3], badName, 87}};
    for (const auto& f : failed) {
        SCOPED_TRACE(f.path);
        EXPECT_EQ(f.file["file"], f.path);
        EXPECT_EQ(f.file["status"], "failed");
        EXPECT_EQ(f.file["result"], f.result);
        // The number must stand in the Czech text as well, as Číslo: 2 or Číslo: 87, so that text
        // and result cannot tell different stories.
        EXPECT_NE(f.file["failure"].get<std::string>().find("Číslo: " + std::to_string(f.result)), std::string::npos);
        EXPECT_TRUE(f.file["header"].is_null());
        EXPECT_TRUE(f.file["totals"].is_null());
        EXPECT_EQ(f.file["warnings"], json::array());  // the failure is not repeated as a warning
    }

    // The badly named file is left out of this run, which is why the summary line counts three
    // files.
    const ProcessResult text = Check({clean, missing, faulty});
    EXPECT_EQ(text.exit, 2);
    EXPECT_NE(text.out.find(missing + ": not checked (error 2): Nastala chyba při zpracování vstupního souboru!"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("3 files: 1 OK, 1 with errors, 1 not checked\n"), std::string::npos) << text.out;
}

TEST_F(LorvikCheck, TodayDecidesTheDateRulesAndNoticesBecomeWarnings) {
    const std::string path = Write("12345678.01A", ValidFile({100})).string();
    const std::string kOld = "Soubor je starší než 14 dní, přesto bude zpracován.";
    const std::string kLastMonth = "Soubor je z minulého měsíce. Přesto bude zpracován.";
    // The file was created on 10 April 2024. On 24 April it is 14 days old and brings no notice;
    // on 25 April it is 15 days old and does. On 2 May the month has changed too, so both notices
    // come, the one about age first. On 10 June the period 2404 gives an error, and the notice
    // about last month is gone.
    struct {
        const char* today;
        int exit;
        std::vector<std::string> warnings;
        const char* firstRule;  // nullptr: no error
    } cases[] = {
        {"2024-04-10", 0, {}, nullptr},
        {"2024-04-24", 0, {}, nullptr},  // 14 days: not yet old
        {"2024-04-25", 0, {kOld}, nullptr},
        {"2024-05-02", 0, {kOld, kLastMonth}, nullptr},
        {"2024-06-10", 1, {kOld}, "U12"},  // the period is no longer admissible
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today);
        // Calls RunProgram because Check would put its own --today on the command line too.
        const ProcessResult out = RunProgram(kProgram, {"--format=json", std::string("--today=") + c.today, path});
        EXPECT_EQ(out.exit, c.exit);
        const std::vector<json> files = JsonLines(out.out);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0]["warnings"], json(c.warnings));
        if (c.firstRule) {
            // Stops the test before the first element is read from a list that may be empty.
            ASSERT_FALSE(files[0]["errors"].empty());
            EXPECT_EQ(files[0]["errors"][0]["rule"], c.firstRule);
        } else {
            EXPECT_EQ(files[0]["errors"], json::array());
        }
    }
}

TEST_F(LorvikCheck, ParallelJobsGiveTheSameOutputInCommandLineOrder) {
    std::vector<std::string> paths;
    // With 3000 payments the first check is likely to end after others that started later, so
    // output written as each check ends would come out in the wrong order.
    std::vector<std::int64_t> many(3000, 100);  // the first file takes longest
    for (int i = 0; i < 40; ++i) {
        const std::string name = "1000" + Digits(i, 4) + ".01A";
        // The kinds take turns: clean, with errors, missing, and clean again with one payment. Ten
        // of the forty files are missing, hence the exit status of 2 below.
        switch (i % 4) {
        case 0: paths.push_back(Write(name, ValidFile(i == 0 ? many : std::vector<std::int64_t>{100, 200})).string()); break;
        case 1: paths.push_back(Write(name, FaultyFile()).string()); break;
        case 2: paths.push_back(m_dir / name); break;  // missing
        default: paths.push_back(Write(name, ValidFile({static_cast<std::int64_t>(i)})).string()); break;
        }
    }
    for (const char* format : {"--format=json", "--format=text"}) {
        SCOPED_TRACE(format);
        std::vector<std::string> args{format, "--jobs=1"};
        args.insert(args.end(), paths.begin(), paths.end());
        const ProcessResult serial = Check(args);
        // Element 1 is the --jobs option and the rest of the command line stays the same, so a
        // difference in the output can come only from the number of jobs.
        args[1] = "--jobs=4";
        const ProcessResult parallel = Check(args);
        EXPECT_EQ(serial.exit, 2);
        EXPECT_EQ(parallel.exit, 2);
        EXPECT_EQ(parallel.out, serial.out);
        if (std::string(format) == "--format=json") {
            const std::vector<json> files = JsonLines(parallel.out);
            ASSERT_EQ(files.size(), paths.size());
            // Equal outputs could both be in a wrong order, so the order is also held against the
            // command line.
            for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(files[i]["file"], paths[i]);
            EXPECT_EQ(files[0]["totals"]["all"]["payments"]["count"], 3000);
        }
    }
}

TEST_F(LorvikCheck, ProtocolCopiesAreByteForByteTheClassicOutputAndNeverOverwritten) {
    const std::vector<fs::path> inputs = {
        Write("11111111.01A", ValidFile({12345, 50000})),
        Write("22222222.01A", FaultyFile()),
        m_dir / "33333333.01A",  // missing: the failure text
        Write("data.txt", ValidFile({100})),  // against the name convention: the failure text for 87
    };
    // The two sides give a file the same name, so each needs a folder of its own.
    const TempDir protocols;
    const TempDir classic;
    std::vector<std::string> args{"--format=json", "--protocol-dir", protocols.Path().string()};
    for (const fs::path& input : inputs) args.push_back(input.string());

    const ProcessResult first = Check(args);
    EXPECT_EQ(first.exit, 2);  // the missing file and the bad name
    const std::vector<json> files = JsonLines(first.out);
    ASSERT_EQ(files.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i].string());
        const fs::path copy = protocols / (inputs[i].filename().string() + ".txt");
        EXPECT_EQ(files[i]["protocol"], (json{{"path", copy.string()}, {"result", 0}}));
        const std::string expected = ClassicOutput(inputs[i], classic.Path(), m_clock);
        ASSERT_FALSE(expected.empty());
        // Holds for the two inputs that could not be checked as well: their failure texts are
        // protocols like the others.
        EXPECT_EQ(ReadFile(copy), expected);
    }

    // A second run finds every copy there and leaves each as it is.
    WriteFile(protocols / "11111111.01A.txt", "kept");
    const ProcessResult second = Check(args);
    EXPECT_EQ(second.exit, 2);
    const std::vector<json> again = JsonLines(second.out);
    ASSERT_EQ(again.size(), inputs.size());
    // 80 says that the file exists already. This comes for all four inputs, since the first run
    // wrote a copy for the two failed ones too.
    for (const json& file : again) EXPECT_EQ(file["protocol"]["result"], 80);
    EXPECT_EQ(ReadFile(protocols / "11111111.01A.txt"), "kept");

    const ProcessResult text = Check({"--protocol-dir", protocols.Path().string(), inputs[1].string()});
    // The errors in the input alone would give 1; the copy that could not be written raises the
    // status to 2.
    EXPECT_EQ(text.exit, 2);
    EXPECT_NE(text.out.find("  protocol not written: " + (protocols / "22222222.01A.txt") +
                            " (error 80: Soubor existuje.)\n"),
              std::string::npos)
        << text.out;
}

#ifdef LORVIK_CLASSIC_PROGRAM
std::string TodayDigits(const LocalDate& date, bool withDay) {
    // 10 April 2024 gives 240410 with the day and 2404 without it, the forms of the creation date
    // and of the period in the header.
    return Digits(date.year % 100, 2) + Digits(date.month, 2) + (withDay ? Digits(date.day, 2) : "");
}

// lorvik INPUT OUTPUT itself, against the local date, since it has no other.
TEST_F(LorvikCheck, ProtocolCopiesEqualWhatTheClassicProgramWrites) {
    // The files are made for the current day, since dates fixed in the test would bring notices or
    // errors as time goes on.
    const LocalDate today = SystemClock().Today();
    const std::string day = TodayDigits(today, true);
    std::string faulty = ValidFile({100, 200}, day, TodayDigits(today, false), day);
    // Seven bytes replace seven, and no amount is touched, so the record keeps its length and the
    // trailer still agrees with the payments. The control byte in the text is the only change.
    faulty.replace(faulty.find("TE:MZDA"), 7, "TE:MZ\x01" "A");
    const std::vector<fs::path> inputs = {
        Write("11111111.01A", ValidFile({12345}, day, TodayDigits(today, false), day)),
        Write("22222222.01A", faulty),
        m_dir / "33333333.01A",
    };
    const TempDir protocols;
    const TempDir classic;
    std::vector<std::string> args{"--protocol-dir", protocols.Path().string()};
    for (const fs::path& input : inputs) args.push_back(input.string());
    // Neither program is given a day here; both go by the local date, so the runs must fall on the
    // day for which the files were made. The exit status is not looked at, as the missing input
    // cannot give 0.
    RunProgram(kProgram, args);
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        const fs::path expected = classic / (input.filename().string() + ".txt");
        RunProgram(LORVIK_CLASSIC_PROGRAM, {input.string(), expected.string()});
        // The classic program must leave an output for the missing input as well; without this
        // check two absent files might pass for equal.
        ASSERT_TRUE(fs::exists(expected));
        EXPECT_EQ(ReadFile(protocols / (input.filename().string() + ".txt")), ReadFile(expected));
    }
}
#endif

TEST_F(LorvikCheck, StopSignalLeavesNoTemporaryFileOfAnyJob) {
    // Twelve checks of a file of some megabytes in two volumes with twelve
    // jobs. Nobody is asked whether the data goes on, so the volumes are read
    // where they are: no temporary file is made at any time, and the stop
    // signal, which comes while the checks are in flight, has nothing to
    // remove.
    constexpr int kJobs = 12;
    // A payment and its text take 65 + 9 = 74 bytes, so 60000 of them make about 4.4 MB, and
    // twelve checks have about 53 MB to read. The 4 MiB waited for below are less than a tenth of
    // that, which leaves the signal time to come before the end.
    const std::string bytes = ValidFile(std::vector<std::int64_t>(60000, 100));
    const fs::path first = Write("large.first", bytes.substr(0, bytes.size() / 2));
    const fs::path second = Write("large.second", bytes.substr(bytes.size() / 2));
    std::vector<std::string> args{kTodayOption, "--jobs=" + std::to_string(kJobs)};
    // Each check gets a pair of volume names of its own, but they are links to the same two files,
    // so the data lies on the disk once.
    for (int i = 0; i < kJobs; ++i) {
        const fs::path link = m_dir / ("5000" + Digits(i, 4) + ".01A");
        fs::create_symlink(first, link);
        fs::create_symlink(second, m_dir / ("5000" + Digits(i, 4) + ".01B"));
        args.push_back(link.string());
    }
    const TempDir temp;
    auto temporaryFiles = [&temp] { return CheckTempFilesIn(temp.Path()); };
    // Bytes the checks have read so far; -1 once the process is gone.
    auto bytesRead = [](pid_t pid) -> std::int64_t {
        // Linux counts under rchar the bytes a process has read through its system calls. If the
        // file cannot be opened or has no such line, the -1 ends the wait below.
        std::ifstream io("/proc/" + std::to_string(pid) + "/io");
        std::string key;
        std::int64_t value = 0;
        while (io >> key >> value) {
            if (key == "rchar:") return value;
        }
        return -1;
    };

    // TMPDIR leads to an empty folder made for this test, so files counted there come from these
    // checks and not from other programs.
    ChildProcess checks(kProgram, args, {{"TMPDIR", temp.Path().string()}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int seen = 0;
    std::int64_t read = 0;
    // The wait ends when enough has been read, when the process is gone or when 20 seconds have
    // passed, and the assertion after it accepts the first case alone. The count of temporary
    // files is taken in every round and the highest is kept, so a file that existed only for a
    // while can still be noticed.
    while (read < (std::int64_t{4} << 20) && read >= 0 && std::chrono::steady_clock::now() < deadline) {
        seen = std::max(seen, temporaryFiles());
        read = bytesRead(checks.Pid());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_GE(read, std::int64_t{4} << 20) << "the checks ended, or never got that far, before the signal";
    checks.Signal(SIGTERM);
    const ProcessResult result = checks.Wait();

    EXPECT_EQ(seen, 0) << "a check made a temporary file";
    // The process must have ended by the signal itself; a normal exit would mean that the checks
    // were already done and the test showed nothing.
    EXPECT_EQ(result.signal, SIGTERM) << "the checks ended before the signal came";
    EXPECT_EQ(temporaryFiles(), 0);
}

TEST(LorvikCheckCommandLine, UsageErrorsExit64WithTheUsage) {
    const TempDir dir;
    const std::string file = dir / "12345678.01A";
    WriteFile(file, ValidFile({100}));
    // Apart from the first row, which is empty, each row names a file that exists, so the refusal
    // must come from the options and not from the input. The folder nowhere is not created.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--format=xml", file},
        {"--jobs=0", file},
        {"--jobs", "many", file},
        {"--today=2024-02-30", file},
        {"--today=2023-02-29", file},
        {"--today=10.04.2024", file},
        {"--max-errors=-1", file},
        {"--protocol-dir", dir / "nowhere", file},
        {"--no-such-option", file},
        {"--schema-version=1", file},  // only for JSON
        {"--format=json", "--schema-version=3", file},
        {"--format=json", "--explain", file},
        {"--format=json", "--schema-version=1", "--fixed-dir", dir.Path().string(), file},  // no copy in version 1
        {"--accept-confirm-fixes", file},
        {"--fixed-dir", dir / "nowhere", file},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string shown;
        for (const std::string& arg : args) shown += arg + " ";
        SCOPED_TRACE(shown);
        const ProcessResult result = RunProgram(kProgram, args);
        EXPECT_EQ(result.exit, 64);
        // Standard output must stay empty, since a reader that expects JSON there would take the
        // usage for data; it goes to the error output.
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("Usage:"), std::string::npos) << result.err;
    }
    // A valid leap day is a date like any other.
    EXPECT_EQ(RunProgram(kProgram, {"--today=2024-02-29", file}).exit, 1);
}

TEST(LorvikCheckCommandLine, HelpAndVersion) {
    const ProcessResult help = RunProgram(kProgram, {"--help"});
    EXPECT_EQ(help.exit, 0);
    for (const char* option : {"--format", "--protocol-dir", "--max-errors", "--today", "--jobs", "--version",
                               "--schema-version", "--explain", "--fixed-dir", "--accept-confirm-fixes"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const ProcessResult version = RunProgram(kProgram, {"--version"});
    EXPECT_EQ(version.exit, 0);
    // The whole output is compared, so nothing may be added before or after this line.
    EXPECT_EQ(version.out, "lorvik-check " + GetProgramVersion() + "\n");
}

// A check that fails by itself (not by its input) reports the number the
// documentation names, which the schema must take: the negative number of
// an exception that is no standard one too. Its protocol copy is not written.
TEST_F(LorvikCheck, FailuresOfTheCheckItselfGiveTheDocumentedNumbers) {
    const std::string path = Write("12345678.01A", ValidFile({12345})).string();
    const fs::path protocols = m_dir / "protocols";
    fs::create_directory(protocols);
    for (const CheckFailureCase& c : CheckFailureCases()) {
        SCOPED_TRACE(c.what);
        ThrowingOpens calls("12345678.01A", c.raise);
        cli::FileReport report;
        {
            // The replaced system calls are in force inside this block alone. Reading the schemas
            // and looking into the folder come after it, so the failure meant for the check cannot
            // hit them; the report is declared outside to outlive the block.
            const ScopedSystemCalls scoped(calls);
            cli::CheckSettings settings;
            // The settings hold a pointer, so the clock must live until CheckFile returns; as a
            // member of the fixture it does.
            settings.clock = &m_clock;
            settings.protocolDir = protocols.string();
            report = cli::CheckFile(path, settings);
        }
        for (int version : {1, 2}) {
            const json written = json::parse(cli::FormatJsonLine(report, version));
            const Schema& schema = version == 1 ? DocumentedSchema() : SchemaVersion2();
            EXPECT_EQ(schema.Violation(written), "") << written.dump();
        }
        const json object = json::parse(cli::FormatJsonLine(report));
        EXPECT_EQ(object["status"], "failed");
        EXPECT_EQ(object["result"], c.result);
        // With position 0, rfind tests the start of the text alone, and whatever follows
        // failureStart is left open.
        EXPECT_EQ(object["failure"].get<std::string>().rfind(c.failureStart, 0), 0u) << object["failure"];
        // The protocol carries a number of its own, 1, which is not the result of the check.
        EXPECT_EQ(object["protocol"]["result"], 1);
        EXPECT_FALSE(fs::exists(protocols / "12345678.01A.txt"));
    }
}

// ---------------------------------------------------------------------------
// Explanations, diagnoses and corrected copies

// One error as --explain writes it: FILE:LINE.COLUMN: RULE: message, and the
// indented lines below it.
struct ExplainedError {
    std::int64_t line = 0;
    int column = 0;
    std::string rule;
    std::string message;
    std::vector<std::string> below;  // without their indentation
};

struct ExplainedFile {
    std::vector<std::string> diagnoses;  // the first line of each, after "diagnosis: "
    std::vector<ExplainedError> errors;
    // Stays npos until an error line is met. A comparison with it means something only once errors
    // is known not to be empty.
    std::size_t firstErrorAt = std::string::npos;  // index of the first error's line among all lines
    std::size_t lastDiagnosisAt = 0;
};

ExplainedFile ParseExplained(const std::string& out, const std::string& path) {
    ExplainedFile file;
    const std::regex error("^(\\d+)\\.(\\d+): ([A-Z]+[0-9]+): (.*)$");
    const std::regex diagnosis("^(\\d+): diagnosis: (.*)$");
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < out.size();) {
        const std::size_t end = out.find('\n', start);
        // When no line end is left, end is npos and substr takes the rest of the text, so a last
        // line without one is kept too.
        lines.push_back(out.substr(start, end - start));
        start = end == std::string::npos ? out.size() : end + 1;
    }
    ExplainedError* current = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::smatch m;
        // The path is removed by plain comparison and not by the patterns, so dots and other
        // special characters in it need no escaping. A line without the path leaves rest empty and
        // can match neither pattern.
        const std::string rest = line.rfind(path + ":", 0) == 0 ? line.substr(path.size() + 1) : std::string();
        if (!rest.empty() && std::regex_match(rest, m, error)) {
            file.errors.push_back({std::stoll(m[1]), std::stoi(m[2]), m[3], m[4], {}});
            // Points into the vector, whose elements may move when it grows. It is set again right
            // after each push_back, so an old address is not used.
            current = &file.errors.back();
            if (file.firstErrorAt == std::string::npos) file.firstErrorAt = i;
        } else if (!rest.empty() && std::regex_match(rest, m, diagnosis)) {
            file.diagnoses.push_back(m[2]);
            file.lastDiagnosisAt = i;
            // Indented lines below a diagnosis must not be added to the error that came before it.
            current = nullptr;
        } else if (current && line.rfind("    ", 0) == 0) {
            current->below.push_back(line.substr(4));
        } else {
            current = nullptr;
        }
    }
    return file;
}

// The lines --explain must write below an error: the explanation's words,
// in their order, each line of them.
std::vector<std::string> WordLines(const json& words) {
    std::vector<std::string> lines;
    // The order of this list is the order in which the parts must be written, so it must change
    // together with the program's. A part missing from the JSON makes at throw and fails the test.
    for (const char* part : {"found", "expected", "allowed", "basis", "arithmetic", "hint", "caused_by", "fix"}) {
        const std::string text = words.at(part).get<std::string>();
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end - start);
            // An empty part writes nothing: two lines in found and an empty expected give two
            // lines and not three. Empty lines within a part are dropped in the same way.
            if (!line.empty()) lines.push_back(line);
            start = end == std::string::npos ? text.size() : end + 1;
        }
    }
    return lines;
}

std::string WithoutTrailingLineEnd(std::string bytes) {
    // Takes off two bytes without looking at them, so the data must end with CR LF.
    bytes.resize(bytes.size() - 2);
    return bytes;
}

json ErrorOf(const json& file, const std::string& rule) {
    for (const json& error : file["errors"]) {
        if (error["rule"] == rule) return error;
    }
    // The test is marked as failed but goes on. The empty object lets a caller reach for members
    // with [], which adds nulls on such a value, so its comparisons fail instead of the program
    // breaking off.
    ADD_FAILURE() << "no error " << rule << " in " << file["errors"].dump();
    return json::object();
}

json DiagnosisOf(const json& file, const std::string& kind) {
    for (const json& diagnosis : file["diagnoses"]) {
        if (diagnosis["kind"] == kind) return diagnosis;
    }
    // Fails in the same way as ErrorOf: the missing kind is named together with the diagnoses that
    // were there.
    ADD_FAILURE() << "no diagnosis " << kind << " in " << file["diagnoses"].dump();
    return json::object();
}

TEST_F(LorvikCheck, JsonVersionTwoExplainsEveryErrorAndVersionOneIsTheSameWithoutThem) {
    const std::string path = Write("22222222.01A", FaultyFile()).string();

    const ProcessResult two = Check({"--format=json", path});
    EXPECT_EQ(two.exit, 1);
    const std::vector<json> files = JsonLines(two.out);  // against the schema of version 2
    ASSERT_EQ(files.size(), 1u);
    const json& file = files[0];
    EXPECT_EQ(file["schema"], 2);
    ExpectFaults(file["errors"], kFaultyFileFaults);
    for (const json& error : file["errors"]) {
        SCOPED_TRACE(error.dump());
        ASSERT_TRUE(error["explain"].is_object());
        // The explanation repeats the place of its error, and the two must not drift apart.
        EXPECT_EQ(error["explain"]["at"]["line"], error["line"]);
    }
    EXPECT_TRUE(file["diagnoses"].is_array());
    EXPECT_TRUE(file["fixed_copy"].is_null());

    // Version 1 on request: the objects of version 2 without what it added.
    const ProcessResult one = Check({"--format=json", "--schema-version=1", path});
    EXPECT_EQ(one.exit, 1);
    const std::vector<json> oldFiles = JsonLines(one.out);  // against the schema of version 1
    ASSERT_EQ(oldFiles.size(), 1u);
    // Starts from version 2 and removes what it added, so one comparison proves that the versions
    // agree in all their other members. A new member of version 2 must also be removed here.
    json stripped = file;
    stripped["schema"] = 1;
    stripped.erase("diagnoses");
    stripped.erase("fixed_copy");
    for (json& error : stripped["errors"]) error.erase("explain");
    EXPECT_EQ(oldFiles[0], stripped);

    // The schema of version 2 takes members added later, but holds those it names.
    json valid = file;
    valid["diagnoses"] = json::parse(R"([{"kind": "tabs", "count": 2, "first_line": 3, "first_offset": 90,
        "letters": 0, "letters_valid_after": 0, "fix": null, "words": "..."}])");
    valid["fixed_copy"] = json::parse(R"({"edits": 1, "paths": ["fixed/22222222.01A"], "result": 0,
        "status": "ok", "error_count": 0})");
    // The header has 43 characters. Column 44, counted from 1, and offset 43, counted from 0, are
    // therefore the same place, just behind it.
    valid["errors"][0]["explain"]["fix"] = json::parse(R"({"applicability": "safe", "reason": "trailing_blanks",
        "edits": [{"line": 1, "column": 44, "delete": 2, "offset": 43, "volume": "22222222.01A",
                   "insert_hex": "", "insert_text": ""}]})");
    valid["a_member_of_a_later_release"] = 1;
    EXPECT_EQ(SchemaVersion2().Violation(valid), "");
    struct {
        const char* what;
        std::function<void(json&)> breakIt;
    } broken[] = {
        {"an error without its explanation", [](json& j) { j["errors"][0].erase("explain"); }},
        {"an unknown kind of explanation", [](json& j) { j["errors"][0]["explain"]["kind"] = "other"; }},
        {"lower-case hex found", [](json& j) { j["errors"][0]["explain"]["found"]["hex"] = "4b"; }},
        {"words without the fix", [](json& j) { j["errors"][0]["explain"]["words"].erase("fix"); }},
        {"a fix of no tier", [](json& j) { j["errors"][0]["explain"]["fix"]["applicability"] = "maybe"; }},
        {"an edit without its volume", [](json& j) { j["errors"][0]["explain"]["fix"]["edits"][0].erase("volume"); }},
        {"an unknown diagnosis", [](json& j) { j["diagnoses"][0]["kind"] = "cosmic_rays"; }},
        {"a copy of unknown status", [](json& j) { j["fixed_copy"]["status"] = "fine"; }},
        {"no diagnoses", [](json& j) { j.erase("diagnoses"); }},
        {"version 1 named", [](json& j) { j["schema"] = 1; }},
    };
    for (const auto& b : broken) {
        // Every change is made to a fresh copy, so one rule at a time is broken and a change
        // cannot hide behind an earlier one.
        json copy = valid;
        b.breakIt(copy);
        EXPECT_NE(SchemaVersion2().Violation(copy), "") << b.what;
    }
}

TEST_F(LorvikCheck, TheProtocolIsTheSameWithAndWithoutExplanations) {
    const std::vector<fs::path> inputs = {Write("22222222.01A", FaultyFile()),
                                          Write("11111111.01A", WithoutTrailingLineEnd(ValidFile({100})))};
    const TempDir classic;
    // Covers JSON with and without explanations, and text with and without them. Each way writes
    // into its own folder, since an existing copy would be refused.
    const std::vector<std::vector<std::string>> ways = {
        {"--format=json", "--schema-version=1"}, {"--format=json"}, {"--explain"}, {"--format=text"}};
    std::vector<TempDir> dirs(ways.size());
    for (std::size_t w = 0; w < ways.size(); ++w) {
        std::vector<std::string> args = ways[w];
        args.push_back("--protocol-dir=" + dirs[w].Path().string());
        for (const fs::path& input : inputs) args.push_back(input.string());
        // Both inputs have errors and their copies can be written, so the status is 1; a copy that
        // failed would raise it to 2.
        EXPECT_EQ(Check(args).exit, 1);
    }
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.string());
        // The classic output is made once per input and all four copies are held against it, which
        // also proves them equal to each other.
        const std::string expected = ClassicOutput(input, classic.Path(), m_clock);
        ASSERT_FALSE(expected.empty());
        for (std::size_t w = 0; w < ways.size(); ++w) {
            SCOPED_TRACE(ways[w].back());
            EXPECT_EQ(ReadFile(dirs[w] / (input.filename().string() + ".txt")), expected);
        }
    }
}

// Each case: a file, the error whose explanation is looked at, and what
// that explanation must hold; --explain must write the same error with the
// explanation's words below it.
TEST_F(LorvikCheck, ExplainShowsEachErrorInTheCompilersFormWithItsExplanationBelow) {
    // A record one byte longer is not counted: the trailer, which is right,
    // is reported for the payments, and its explanation names that record.
    std::vector<std::string> longRecord{Header(), "NP:FIRMA", Payment(Digits(100, 15)) + "0", "TE:MZDA",
                                        Payment(Digits(200, 15)), "TE:MZDA", Trailer(2, 300)};
    std::string badCheckDigit = ValidFile({100});
    // Changes the last digit of the account from 8 to 9 and nothing else, so the check digit rule
    // is the one that is broken.
    badCheckDigit.replace(badCheckDigit.find("0001624018"), 10, "0001624019");

    struct Case {
        const char* name;
        std::string bytes;
        const char* today;
        const char* rule;
        std::function<void(const json& explain)> expect;
    } cases[] = {
        {"trailer after an uncounted record", DataFile(longRecord), "2024-04-10", "KM1",
         [](const json& explain) {
             bool named = false;
             for (const json& cause : explain["caused_by"]) named = named || (cause["rule"] == "B1" && cause["line"] == 3);
             EXPECT_TRUE(named) << explain["caused_by"];
             bool listed = false;
             for (const json& basis : explain["basis"]) {
                 if (basis["kind"] == "records") listed = basis["uncounted_lines"] == json::array({3});
             }
             EXPECT_TRUE(listed) << explain["basis"];
             EXPECT_TRUE(explain["fix"].is_null()) << "a recomputed trailer offered although a record was not counted";
             EXPECT_NE(explain["words"]["caused_by"].get<std::string>().find("3"), std::string::npos);
         }},
        {"check digit of the account", badCheckDigit, "2024-04-10", "B12",
         [](const json& explain) {
             EXPECT_EQ(explain["kind"], "check");
             EXPECT_TRUE(explain["expected"].is_null()) << "a check digit never gets a 'correct' value";
             const json& check = explain["allowed"]["check"];
             EXPECT_EQ(check["digits"], "0001624019");
             std::int64_t sum = 0;
             // Works the sum out again from the digits and weights in the explanation itself, one
             // product per weight. The sum, its remainder by 11 and the difference from the
             // required remainder must then all follow from what the user is shown.
             for (std::size_t i = 0; i < check["weights"].size(); ++i) {
                 sum += (check["digits"].get<std::string>()[i] - '0') * check["weights"][i].get<std::int64_t>();
             }
             EXPECT_EQ(check["weighted_sum"], sum);
             EXPECT_EQ(check["modulus"], 11);
             EXPECT_EQ(check["remainder"], sum % 11);
             EXPECT_NE(check["remainder"], check["required_remainder"]);
             EXPECT_NE(explain["words"]["arithmetic"], "");
         }},
        {"period no longer admissible", ValidFile({100}), "2024-06-10", "U12",
         [](const json& explain) {
             // Before the period stand 3 + 1 + 6 + 10 + 4 + 6 = 30 characters, so it begins in
             // column 31.
             EXPECT_EQ(explain["at"], json::parse(R"({"line": 1, "column": 31, "length": 4})"));
             EXPECT_EQ(explain["found"]["text"], "2404");
             bool byDay = false;
             for (const json& basis : explain["basis"]) {
                 byDay = byDay || (basis["kind"] == "check_day" && basis["day"] == "2024-06-10");
             }
             EXPECT_TRUE(byDay) << explain["basis"];
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("12345678.01A", c.bytes).string();
        const std::string today = std::string("--today=") + c.today;
        // The JSON run comes first because its list is the measure for the text run below; both
        // must get the same day, or their errors could differ.
        const std::vector<json> files = JsonLines(RunProgram(kProgram, {"--format=json", today, path}).out);
        ASSERT_EQ(files.size(), 1u);
        const json error = ErrorOf(files[0], c.rule);
        ASSERT_TRUE(error.contains("explain") && error["explain"].is_object());
        c.expect(error["explain"]);

        const ProcessResult out = RunProgram(kProgram, {"--explain", today, path});
        EXPECT_EQ(out.exit, 1);
        const ExplainedFile explained = ParseExplained(out.out, path);
        // Both lists must have the same length before they are walked through by one index.
        ASSERT_EQ(explained.errors.size(), files[0]["errors"].size()) << out.out;
        for (std::size_t i = 0; i < explained.errors.size(); ++i) {
            const ExplainedError& shown = explained.errors[i];
            const json& listed = files[0]["errors"][i];
            EXPECT_EQ(shown.line, listed["line"]);
            EXPECT_EQ(shown.column, listed["column"]);
            EXPECT_EQ(shown.rule, listed["rule"]);
            EXPECT_EQ(shown.message.find('\n'), std::string::npos);
            EXPECT_EQ(shown.below, WordLines(listed["explain"]["words"])) << out.out;
            EXPECT_FALSE(shown.below.empty()) << "no explanation below " << shown.rule;
        }
        // The text ends with the singular, so it is found in both 1 error and 11 errors.
        EXPECT_NE(out.out.find(path + ": " + std::to_string(files[0]["error_count"].get<int>()) + " error"),
                  std::string::npos)
            << out.out;
    }
}

// A file whose bytes show one cause of many errors gets its diagnosis,
// written before every error.
TEST_F(LorvikCheck, DiagnosesOfTheWholeFileComeFirst) {
    std::string lfOnly = ValidFile({100, 200});
    for (std::size_t at = lfOnly.find("\r\n"); at != std::string::npos; at = lfOnly.find("\r\n", at)) {
        // Removes the CR alone. The LF then stands at the same position, and the search goes on
        // from there, so each round has one pair fewer and the loop ends.
        lfOnly.erase(at, 1);
    }
    std::string utf8 = ValidFile({100});
    // Puts four letters outside ASCII into the name, each of two bytes in UTF-8; these are the
    // four the expectation below counts.
    utf8.replace(utf8.find("NP:FIRMA"), 8, "NP:FIRMA \xC5\xBDLU\xC5\xA4OU\xC4\x8CK\xC3\x81");  // Žluťoučká

    struct {
        const char* name;
        std::string bytes;
        const char* kind;
        std::int64_t firstLine;
        std::function<void(const json& diagnosis)> expect;
    } cases[] = {
        {"LF only", lfOnly, "lf_line_ends", 1,
         [](const json& diagnosis) {
             EXPECT_EQ(diagnosis["count"], 7);  // every line end
             // A fix of the whole data names its conversion and has no edits.
             ASSERT_TRUE(diagnosis["fix"].is_object());
             EXPECT_EQ(diagnosis["fix"]["conversion"], "lf_line_ends");
             EXPECT_EQ(diagnosis["fix"]["edits"], json::array());
         }},
        {"UTF-8", utf8, "utf8", 2,
         [](const json& diagnosis) {
             EXPECT_EQ(diagnosis["letters"], 4);
             // All four letters have a place in Windows-1250, so none is lost when the data is
             // converted.
             EXPECT_EQ(diagnosis["letters_valid_after"], 4);
             ASSERT_TRUE(diagnosis["fix"].is_object());
             EXPECT_EQ(diagnosis["fix"]["conversion"], "from_utf8");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write("12345678.01A", c.bytes).string();
        const std::vector<json> files = JsonLines(Check({"--format=json", path}).out);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0]["diagnoses"].size(), 1u) << files[0]["diagnoses"];
        const json diagnosis = DiagnosisOf(files[0], c.kind);
        EXPECT_EQ(diagnosis["first_line"], c.firstLine);
        EXPECT_NE(diagnosis["words"], "");
        c.expect(diagnosis);

        const ProcessResult out = Check({"--explain", path});
        const ExplainedFile explained = ParseExplained(out.out, path);
        ASSERT_EQ(explained.diagnoses.size(), 1u) << out.out;
        // Position 0 demands the diagnosis at the very start of the output, with its line number
        // but no column.
        EXPECT_EQ(out.out.rfind(path + ":" + std::to_string(c.firstLine) + ": diagnosis: ", 0), 0u) << out.out;
        // Needed before the next comparison: without an error, firstErrorAt would be npos and
        // every position would be smaller.
        ASSERT_FALSE(explained.errors.empty()) << out.out;
        EXPECT_LT(explained.lastDiagnosisAt, explained.firstErrorAt);
    }
}

// The corrected copy: the safe fixes alone unless the second tier is
// accepted, a new file beside the others, checked again; the picked file
// stays as it is.
TEST_F(LorvikCheck, CorrectedCopiesTakeTheSafeFixesAndAreCheckedAgain) {
    const std::string noLineEnd = WithoutTrailingLineEnd(ValidFile({100}));  // safe: the line end appended
    std::string wrongCount = ValidFile({100});                               // to confirm: the count written
    // Replaces the trailer over its full 47 characters, so the count goes from 1 to 2 while the
    // sum and all positions stay.
    wrongCount.replace(wrongCount.find(Trailer(1, 100)), 47, Trailer(2, 100));
    const std::string first = Write("11111111.01A", noLineEnd).string();
    const std::string second = Write("22222222.01A", wrongCount).string();
    const TempDir safe;
    const TempDir confirmed;

    const ProcessResult out = Check({"--format=json", "--fixed-dir", safe.Path().string(), first, second});
    // The status speaks of the picked files. It stays 1 although the corrected copy of the first
    // one is without errors.
    EXPECT_EQ(out.exit, 1);
    const std::vector<json> files = JsonLines(out.out);
    ASSERT_EQ(files.size(), 2u);
    const std::string firstCopy = safe / "11111111.01A";
    EXPECT_EQ(files[0]["fixed_copy"], (json{{"edits", 1}, {"paths", {firstCopy}}, {"result", 0}, {"status", "ok"},
                                           {"error_count", 0}}));
    EXPECT_EQ(ReadFile(firstCopy), noLineEnd + "\r\n");
    const json fix = ErrorOf(files[0], "K1")["explain"]["fix"];
    EXPECT_EQ(fix["applicability"], "safe");
    EXPECT_EQ(fix["reason"], "trailer_line_end");
    // The trailer's count is not mended without the person's word.
    EXPECT_EQ(ErrorOf(files[1], "KM1")["explain"]["fix"]["applicability"], "confirm");
    // A fix that waits for confirmation does not count as an edit, and without an edit no copy is
    // written.
    EXPECT_EQ(files[1]["fixed_copy"]["edits"], 0);
    EXPECT_EQ(files[1]["fixed_copy"]["paths"], json::array());
    EXPECT_FALSE(fs::exists(safe / "22222222.01A"));

    const ProcessResult accepted =
        Check({"--fixed-dir", confirmed.Path().string(), "--accept-confirm-fixes", second});
    EXPECT_EQ(accepted.exit, 1);  // the picked file still has its error
    // The count is taken from the records: one payment, so the 2 goes back to 1 and the copy
    // equals the file before it was spoiled.
    EXPECT_EQ(ReadFile(confirmed / "22222222.01A"), ValidFile({100}));
    EXPECT_NE(accepted.out.find("  fixed copy: " + (confirmed / "22222222.01A") + " (1 edit): OK\n"),
              std::string::npos)
        << accepted.out;

    EXPECT_EQ(ReadFile(first), noLineEnd);
    EXPECT_EQ(ReadFile(second), wrongCount);

    // A copy is never written over a file that is there.
    WriteFile(firstCopy, "kept");
    const ProcessResult again = Check({"--format=json", "--fixed-dir", safe.Path().string(), first});
    // The errors in the input alone would give 1; the refused copy raises the status to 2, as a
    // refused protocol does.
    EXPECT_EQ(again.exit, 2);
    const std::vector<json> refused = JsonLines(again.out);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["fixed_copy"]["result"], 80);
    EXPECT_EQ(refused[0]["fixed_copy"]["paths"], json::array());
    EXPECT_EQ(ReadFile(firstCopy), "kept");
}

// A whole-data conversion offered by a diagnosis (line ends of LF alone) is
// a fix to confirm: the copy has it only with the person's word.
TEST_F(LorvikCheck, CorrectedCopiesConvertLineEndsOnlyWhenConfirmed) {
    const std::string sound = ValidFile({100});
    std::string lfOnly;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        // Leaves out a CR only where an LF follows it, so a CR standing alone in the data would be
        // kept.
        if (!(sound[i] == '\r' && i + 1 < sound.size() && sound[i + 1] == '\n')) lfOnly += sound[i];
    }
    const std::string file = Write("33333333.01A", lfOnly).string();
    const TempDir unconfirmed;
    const TempDir confirmed;

    // Only the absence of the copy is of interest, so the result of the run is not kept.
    Check({"--fixed-dir", unconfirmed.Path().string(), file});
    EXPECT_FALSE(fs::exists(unconfirmed / "33333333.01A"));

    const ProcessResult accepted = Check({"--fixed-dir", confirmed.Path().string(), "--accept-confirm-fixes", file});
    // The converted copy must equal the sound data byte for byte, so each LF got its CR back and
    // nothing else changed.
    EXPECT_EQ(ReadFile(confirmed / "33333333.01A"), sound);
    EXPECT_NE(accepted.out.find(": OK\n"), std::string::npos) << accepted.out;
    EXPECT_EQ(ReadFile(file), lfOnly);
}

TEST_F(LorvikCheck, EveryVolumeGetsACorrectedCopyOfItsOwn) {
    const std::string bytes = WithoutTrailingLineEnd(ValidFile({12345}));
    // The CR LF is already gone, so the second volume holds 20 characters of the trailer, and its
    // end is offset 20.
    const std::size_t cut = bytes.size() - 20;  // inside the trailer record
    const std::string first = Write("12345678.01A", bytes.substr(0, cut)).string();
    Write("12345678.01B", bytes.substr(cut));

    // Also the fixes of errors beyond --max-errors are applied.
    for (const char* listed : {"--max-errors=10", "--max-errors=0"}) {
        SCOPED_TRACE(listed);
        const TempDir fixed;
        const std::vector<json> files =
            JsonLines(Check({"--format=json", listed, "--fixed-dir", fixed.Path().string(), first}).out);
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0]["fixed_copy"]["paths"],
                  json::array({fixed / "12345678.01A", fixed / "12345678.01B"}));
        EXPECT_EQ(files[0]["fixed_copy"]["status"], "ok");
        // The first volume needs no change and is copied all the same, so the copies together make
        // a whole file.
        EXPECT_EQ(ReadFile(fixed / "12345678.01A"), bytes.substr(0, cut));
        EXPECT_EQ(ReadFile(fixed / "12345678.01B"), bytes.substr(cut) + "\r\n");
        // With --max-errors=0 the list is empty although the fix was applied, so there is no
        // explanation to look into.
        if (files[0]["errors"].empty()) continue;
        // The edit is placed in the volume that holds it.
        const json edit = ErrorOf(files[0], "K1")["explain"]["fix"]["edits"][0];
        EXPECT_EQ(edit["volume"], "12345678.01B");
        // The offset counts within the volume named and not within the joined data, where the same
        // place would be cut + 20.
        EXPECT_EQ(edit["offset"], 20);
        EXPECT_EQ(edit["delete"], 0);
        EXPECT_EQ(edit["insert_hex"], "0D0A");
    }
}

TEST(LorvikCheckSchema, TheDocumentedExampleIsValidAndBrokenObjectsAreNot) {
    const std::string doc = ReadFile(fs::path(LORVIK_DOCS_DIR) / "lorvik-check.md");
    const std::size_t start = doc.find("```json\n");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = doc.find("```", start + 8);
    // The mark that opens the block is 8 characters with its line end. They are skipped at the
    // start and must also be taken off the length, so the parsed text is what lies between the
    // marks.
    const json example = json::parse(doc.substr(start + 8, end - start - 8));
    EXPECT_EQ(DocumentedSchema().Violation(example), "");
    // Some changes below reach for the second error, so the example must have two.
    ASSERT_EQ(example["errors"].size(), 2u);

    // Numbers are tried just outside their range: 65536 is the first beyond 16 bits, 4294967296
    // the first beyond 32 unsigned bits, and 0 is below the first column, 1.
    struct {
        const char* what;
        std::function<void(json&)> breakIt;
    } broken[] = {
        {"a missing field", [](json& j) { j.erase("error_count"); }},
        {"an unknown field", [](json& j) { j["extra"] = 1; }},
        {"an unknown status", [](json& j) { j["status"] = "fine"; }},
        {"a column as text", [](json& j) { j["errors"][0]["column"] = "19"; }},
        {"a column 0", [](json& j) { j["errors"][0]["column"] = 0; }},
        {"an unknown rule code", [](json& j) { j["errors"][0]["rule"] = "B27"; }},
        {"lower-case hex", [](json& j) { j["errors"][1]["data"] = "56533a313241340d"; }},
        {"an error without its record", [](json& j) { j["errors"][1].erase("record"); }},
        {"a checksum beyond 16 bits", [](json& j) { j["checksum"] = 65536; }},
        {"a row without collections", [](json& j) { j["totals"]["lemvo"].erase("collections"); }},
        {"a negative sum", [](json& j) { j["totals"]["all"]["payments"]["sum"] = -1; }},
        {"a negative result but the uncaught exception's", [](json& j) { j["result"] = -1; }},
        {"a protocol result beyond 32 bits", [](json& j) { j["protocol"]["result"] = 4294967296; }},
    };
    for (const auto& b : broken) {
        json copy = example;
        b.breakIt(copy);
        EXPECT_NE(DocumentedSchema().Violation(copy), "") << b.what;
    }
}

// The documented object of version 2 is what lorvik-check writes: valid
// against its schema, with the explanation and the diagnosis it describes.
TEST(LorvikCheckSchema, TheDocumentedVersionTwoExampleIsValid) {
    const std::string doc = ReadFile(fs::path(LORVIK_DOCS_DIR) / "lorvik-check.md");
    const std::size_t first = doc.find("```json\n");
    // Takes the second JSON block of the page, so the search starts behind the mark that opens the
    // first. The two schema tests rely on this order: a block put in front of them would change
    // what both read.
    const std::size_t start = doc.find("```json\n", first + 8);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = doc.find("```", start + 8);
    const json example = json::parse(doc.substr(start + 8, end - start - 8));
    EXPECT_EQ(example["schema"], 2);
    EXPECT_EQ(SchemaVersion2().Violation(example), "");
    ASSERT_EQ(example["errors"].size(), 1u);
    EXPECT_TRUE(example["errors"][0]["explain"].is_object());
    ASSERT_EQ(example["diagnoses"].size(), 1u);
    EXPECT_EQ(example["diagnoses"][0]["kind"], "utf8");

    // Shows that the schema looks inside the explanation; one that accepted anything there would
    // also have passed the checks above.
    json broken = example;
    broken["errors"][0]["explain"]["kind"] = "guess";
    EXPECT_NE(SchemaVersion2().Violation(broken), "");
}

}  // namespace
}  // namespace lorvik::test
