// lorvik-check: the check of lorvik INPUT OUTPUT for many files at once,
// with every error (not only the protocol's first seven), structured output
// for programs, and no questions asked.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/CheckPool.h"
#include "cli/FileCheck.h"
#include "cli/Report.h"
#include "base/Clock.h"
#include "base/KernelLevel.h"
#include "base/ProgramVersion.h"
#include "base/SystemCalls.h"
#include "base/TempFileGuard.h"

namespace {

using namespace lorvik;
using namespace lorvik::cli;

// Exit statuses.
constexpr int kAllClean = 0;
constexpr int kDataErrors = 1;
constexpr int kNotChecked = 2;
constexpr int kUsage = 64;  // as sysexits.h names it: EX_USAGE

// A whole number of at least least.
CLI::Validator AtLeast(long long least) {
    // CLI11 takes an empty string from a validator as acceptance and any other text as the message
    // of the refusal.
    return CLI::Validator(
        [least](std::string& value) {
            long long n = 0;
            std::size_t used = 0;
            try {
                // std::stoll stops at the first character that isn't part of the number and stores
                // in used how many it read: "12x" gives n = 12 but used = 2 of 3 characters, so
                // the test below refuses it. Text without a number, or with one too large for long
                // long, throws instead.
                n = std::stoll(value, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // The test for used == 0 is needed for an empty value: there used equals the size, and
            // n = 0 would pass when least is 0.
            if (used == 0 || used != value.size() || n < least) {
                return "must be a whole number of " + std::to_string(least) + " or more: " + value;
            }
            return std::string();
        },
        "");
}

bool WantsColour() {
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    // An empty NO_COLOR counts as unset; any other value, even "0", turns colour off.
    if (noColour && *noColour) return false;
    if (term && std::string(term) == "dumb") return false;
    // Descriptor 1 is standard output, so results sent to a file or a pipe carry no colour codes.
    return IsTerminal(1);
}

int DefaultJobs() {
    // The standard lets hardware_concurrency return 0 when the number can't be told; the count of
    // jobs must still be at least 1, as --jobs itself demands.
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

// With items of one byte, fwrite returns the number of bytes taken, so a partial write gives
// false. True may only mean that the text is in the buffer of stdout; the fflush at the end of
// main finds what fails later.
bool Write(std::string_view text) { return std::fwrite(text.data(), 1, text.size(), stdout) == text.size(); }

}  // namespace

// Everything that can end the run as a usage error is settled before the first file is checked, so
// a status of 64 means that no check was begun.
int main(int argc, char** argv) {
    CLI::App app{
        "Checks bank data files (nnnnnnnn.nnA, CP852) with the rules of lorvik and reports\n"
        "every error of every file.",
        "lorvik-check"};
    app.set_version_flag("--version", "lorvik-check " + GetProgramVersion());
    app.footer(
        "Volumes are joined without questions: the next volume is taken when it exists,\n"
        "otherwise the data is checked as it stands.\n\n"
        "Exit status: 0 every file is clean, 1 a file has data errors, 2 a file could not\n"
        "be read or checked, or a protocol, a fixed copy or the output could not be\n"
        "written,\n"
        "64 a usage error.");

    std::vector<std::string> files;
    std::string format = "text";
    // The option accepts only 0 or more, so -1 can't be typed and stands for no limit given; 0 is
    // a real limit that lists no errors.
    std::int64_t maxErrors = -1;
    std::string today;
    int jobs = DefaultJobs();
    std::string protocolDir;
    int schemaVersion = kJsonSchemaVersion;
    bool explain = false;
    std::string fixedDir;
    bool acceptConfirmFixes = false;

    app.add_option("FILE", files, "Data files to check (first volumes)")->required()->type_name("FILE");
    app.add_option("--format", format, "Output: text (a summary per file) or json (JSON Lines)")
        ->check(CLI::IsMember({"text", "json"}))
        ->type_name("FORMAT")
        ->capture_default_str();
    // The option's pointer is kept because the value alone can't tell whether the option was
    // given: typing the default value leaves schemaVersion unchanged, but count() is then above 0.
    CLI::Option* schemaOption =
        app.add_option("--schema-version", schemaVersion,
                       "Layout of the JSON objects: 2 (with explanations and diagnoses) or 1 (as before them)")
            ->check(CLI::Range(kOldestJsonSchemaVersion, kJsonSchemaVersion).description(""))
            ->type_name("N")
            ->capture_default_str();
    CLI::Option* explainOption = app.add_flag(
        "--explain", explain,
        "Every error as FILE:LINE.COLUMN: RULE: message with what the rule expects, its basis and the fix below it");
    app.add_option("--max-errors", maxErrors, "List at most N errors of each file in JSON or --explain (default: all)")
        ->check(AtLeast(0))
        ->type_name("N");
    app.add_option("--today", today, "Check against this date instead of the local date")
        ->check(CLI::Validator(
            [](std::string& value) { return ParseIsoDate(value) ? std::string() : "not a date YYYY-MM-DD: " + value; },
            ""))
        ->type_name("YYYY-MM-DD");
    app.add_option("-j,--jobs", jobs, "Check N files at once (default: the number of cores)")
        ->check(AtLeast(1))
        ->type_name("N");
    app.add_option("--protocol-dir", protocolDir,
                   "Also write each file's classic protocol to DIR/NAME.txt (never overwriting)")
        ->check(CLI::ExistingDirectory.description(""))
        ->type_name("DIR");
    CLI::Option* fixedOption =
        app.add_option("--fixed-dir", fixedDir,
                       "Write a copy of each file with the safe fixes to DIR/NAME, one file per volume "
                       "(never overwriting), and check the copy")
            ->check(CLI::ExistingDirectory.description(""))
            ->type_name("DIR");
    app.add_flag("--accept-confirm-fixes", acceptConfirmFixes,
                 "In the copies of --fixed-dir, also the fixes that change values: the trailer's totals "
                 "recomputed from the records, letters converted, line ends made CR LF, ...")
        ->needs(fixedOption);

    try {
        // In UTF-8 on every system (on Windows from the wide command line);
        // CLI11 takes them last first.
        std::vector<std::string> arguments = CommandLineArguments(argc, argv);
        // The first element is the program's name, which this form of parse doesn't expect; left
        // in, it would be taken for a FILE.
        arguments.erase(arguments.begin());
        std::reverse(arguments.begin(), arguments.end());
        app.parse(arguments);
    } catch (const CLI::Success& e) {
        // CLI::Success derives from CLI::ParseError, so this handler must stay first; after the
        // other one, --help and --version would end as usage errors.
        return app.exit(e);  // --help, --version
    } catch (const CLI::ParseError& e) {
        std::cerr << "lorvik-check: " << e.what() << "\n\n" << app.help();
        return kUsage;
    }

    // The explanations are not part of version 1, and neither is the copy.
    const bool json = format == "json";
    // Only one conflict is told, the last that applies: --explain and --fixed-dir with JSON of
    // version 1 give the message about --fixed-dir.
    std::string conflict;
    if (schemaOption->count() > 0 && !json) conflict = "--schema-version needs --format=json";
    if (explainOption->count() > 0 && json) conflict = "--explain and --format=json exclude each other";
    if (fixedOption->count() > 0 && json && schemaVersion < 2) conflict = "--fixed-dir needs --schema-version=2";
    if (!conflict.empty()) {
        std::cerr << "lorvik-check: " << conflict << "\n\n" << app.help();
        return kUsage;
    }

    if (const std::string problem = KernelLevelRequestProblem(); !problem.empty()) {
        std::cerr << "lorvik-check: " << problem << '\n';
        return kUsage;
    }

    InstallSignalCleanup();  // no temporary or half-written file stays behind
#ifdef _WIN32
    UseBinaryMode(stdout);  // JSON Lines end with LF on every system
#else
    ::signal(SIGXFSZ, SIG_IGN);  // a file-size limit shows as a failed write
    ::signal(SIGPIPE, SIG_IGN);  // a closed output ends the run with its status

    // With TZ unset, the C library reads the zone file anew at every local
    // time conversion (under a lock of its own, which a thread checker does
    // not see). Naming the same default file lets it read the rules once,
    // here, before the checks run on several threads.
    if (std::getenv("TZ") == nullptr) ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
#endif

    // The settings hold only a plain pointer to this clock, so it must live until CheckInOrder has
    // returned.
    std::unique_ptr<Clock> clock;
    if (today.empty()) {
        clock = std::make_unique<SystemClock>();
    } else {
        // The value can be dereferenced untested because the validator of --today has already
        // parsed the same string.
        clock = std::make_unique<FixedDateClock>(*ParseIsoDate(today));
    }
    CheckSettings settings;
    settings.clock = clock.get();
    settings.maxFaults = maxErrors;
    settings.protocolDir = protocolDir;
    // Explanations only where they are shown or their fixes are applied.
    settings.explaining = (json && schemaVersion >= 2) || explain || !fixedDir.empty();
    settings.fixedDir = fixedDir;
    settings.withConfirmedFixes = acceptConfirmFixes;

    const bool colour = !json && WantsColour();
    bool anyErrors = false;
    bool anyFailed = false;
    bool outputFailed = false;
    Tally tally;

    // The first function gets the settings by reference, so they must not change while checks run.
    // The second updates the flags and the tally without a lock and therefore relies on being
    // called for one report at a time.
    CheckInOrder(
        files, jobs, [&settings](const std::string& path) { return CheckFile(path, settings); },
        [&](const FileReport& report) {
            anyErrors = anyErrors || report.outcome == Outcome::DataErrors;
            // A file that was checked still counts as failed when its protocol or fixed copy has
            // an error result. Both may be absent, hence the test before each access.
            anyFailed = anyFailed || report.outcome == Outcome::Failed ||
                        (report.protocol && report.protocol->result != kErrorSuccess) ||
                        (report.fixed && report.fixed->result != kErrorSuccess);
            Count(tally, report);
            const bool written = json
                                     ? WriteJsonLine(report, schemaVersion, Write)
                                     : Write(explain ? FormatExplained(report, colour) : FormatSummary(report, colour));
            if (!written) {
                outputFailed = true;
                return false;
            }
            return true;
        });

    // The tally is left out of JSON output, where a reader expects an object on every line, and
    // for a single file, whose summary already says it all.
    if (!outputFailed && !json && files.size() > 1) outputFailed = !Write(FormatTally(tally, colour));
    // Buffered text may reach a full disk only here; without this test such a run could lose
    // results and still exit with 0.
    if (std::fflush(stdout) != 0) outputFailed = true;
    if (outputFailed) {
        std::fputs("lorvik-check: the results could not be written\n", stderr);
        return kNotChecked;
    }
    // A failure outranks data errors: with one clean file, one with errors and one unreadable, the
    // status is 2, not 1.
    if (anyFailed) return kNotChecked;
    return anyErrors ? kDataErrors : kAllClean;
}
