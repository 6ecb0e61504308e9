// lorvik-gen: writes a data file for the bank that passes the check on a
// given day, optionally cut into volumes or with a few faults for showing
// the error protocol.
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "base/Clock.h"
#include "base/SystemCalls.h"
#include "input/VolumeNames.h"
#include "tools/generator/DataGenerator.h"

namespace {

// Exit status for failures other than a wrong command line, such as a volume file that cannot be
// created; usage errors end with the separate status below, so a calling script can tell the two
// apart.
constexpr int kExitError = 1;
constexpr int kExitUsage = 64;

const char* const kUsage =
    "usage: lorvik-gen [OPTION]...\n"
    "Writes a data file that passes the check on the given day.\n"
    "\n"
    "  --today YYYY-MM-DD  the day of the check (default: today's local date)\n"
    "  --records N         number of transaction records (default 3)\n"
    "  --cr-only           end lines with CR alone instead of CR LF\n"
    "  --no-symbols        no VK:, VS: or SS: lines\n"
    "  --home-only         only clients of the home bank\n"
    "  --other-only        only clients of other banks\n"
    "  --volumes K         cut the file into K volumes (needs --output)\n"
    "  --seed S            seed of the choices (default 1)\n"
    "  --faulty[=LIST]     put faults into the file; LIST of amount, account,\n"
    "                      symbol, text, trailer (default: account,symbol,text,trailer)\n"
    "  --output PATH       the first volume, named nnnnnnnn.nnA; further volumes\n"
    "                      take the letters B, C, ... (default: standard output)\n"
    "  --help              show this text\n";

// Marks mistakes in the command line. main catches it ahead of std::exception, its indirect base,
// and prints the usage text as well; with the handlers the other way round it would end as an
// ordinary error.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes the whole text as one decimal number within lo..hi, both ends included, or throws
// UsageError naming what. Callers rely on the range when they narrow the result: the seed is
// limited to UINT32_MAX before its cast to 32 bits.
std::int64_t ParseNumber(const char* text, std::int64_t lo, std::int64_t hi, const char* what) {
    // strtoll reports overflow through errno but does not clear it on success, so an old value
    // would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // Empty text needs its own test: there end points at the terminator too and the value is 0,
    // which would pass as a seed. With "12x", end stops at the "x" and the number is refused.
    if (*text == '\0' || *end != '\0' || errno != 0 || value < lo || value > hi) {
        throw UsageError(std::string("invalid ") + what + ": " + text);
    }
    return value;
}

lorvik::LocalDate ParseDate(const char* text) {
    const std::optional<lorvik::LocalDate> date = lorvik::ParseIsoDate(text);
    if (!date) throw UsageError("invalid date (YYYY-MM-DD): " + std::string(text));
    return *date;
}

// Turns a comma-separated list into a set of fault bits; a name given twice changes nothing. A
// null text means the option came without a list and selects the default set, whereas an empty
// list is an unknown fault.
unsigned ParseFaults(const char* text) {
    if (text == nullptr) return lorvik::gen::kDemoFaults;
    unsigned faults = 0;
    std::string list(text);
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = list.find(',', from);
        // For "amount,text" the first comma is at 6, so the name is the 6 characters from 0; then
        // from is 7, no comma follows, and npos as the length takes the rest, "text". A comma at
        // the end leaves an empty last name, which is refused.
        const std::string name = list.substr(from, comma == std::string::npos ? comma : comma - from);
        if (name == "amount")
            faults |= lorvik::gen::kFaultAmountDigit;
        else if (name == "account")
            faults |= lorvik::gen::kFaultAccountMod11;
        else if (name == "symbol")
            faults |= lorvik::gen::kFaultConstantSymbol;
        else if (name == "text")
            faults |= lorvik::gen::kFaultTextByte;
        else if (name == "trailer")
            faults |= lorvik::gen::kFaultTrailerSum;
        else
            throw UsageError("unknown fault: " + name);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return faults;
}

// The paths of all volumes, the first one given.
std::vector<std::string> VolumePaths(const std::string& first, int volumeCount) {
    if (!lorvik::MatchesNameConvention(lorvik::BaseName(first))) {
        throw UsageError("the file name must follow the convention nnnnnnnn.nnA: " + first);
    }
    std::vector<std::string> paths = {first};
    // Each path is derived from the one before it. Counting from A, 26 volumes need 25 steps and
    // end exactly at Z, which is why the option's upper limit is 26.
    for (int i = 1; i < volumeCount; ++i) {
        paths.push_back(lorvik::NextVolumePath(paths.back()));
        const char letter = paths.back().back();
        if (letter < 'B' || letter > 'Z') {
            throw UsageError("too many volumes for the volume letters up to Z");
        }
    }
    return paths;
}

// Creates every volume file anew, never touching one that exists, writes
// the data and closes them. A failure removes what was created.
void WriteVolumes(const lorvik::gen::GenOptions& options, const std::vector<std::string>& paths) {
    // fds[i] belongs to paths[i], and only files created here get an entry. The clean-up depends
    // on both: when an open fails because the file exists, that file has no entry and is not
    // unlinked.
    std::vector<int> fds;
    const auto removeAll = [&]() {
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // Closed before the unlink, since Windows does not remove a file that is still open;
            // -1 marks a descriptor already given to Close.
            if (fds[i] >= 0) lorvik::System().Close(fds[i]);
            lorvik::System().Unlink(paths[i].c_str());
        }
    };
    // All volumes are created before any data is written, so a name already taken stops the run at
    // once.
    for (const std::string& path : paths) {
        // Through the system's seam: binary mode and the name as given, also
        // on Windows.
        const int fd = lorvik::System().Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Saved first, because the Close and Unlink calls in removeAll may overwrite errno.
            const int err = errno;
            removeAll();
            throw std::system_error(err, std::generic_category(), path);
        }
        fds.push_back(fd);
    }
    try {
        lorvik::gen::WriteDataFileVolumes(options, fds, options.seed);
        for (std::size_t i = 0; i < fds.size(); ++i) {
            const int fd = fds[i];
            // Cleared before the close, so that removeAll does not close the same descriptor again
            // if Close reports an error; the number might by then belong to another file.
            fds[i] = -1;
            if (lorvik::System().Close(fd) != 0) throw std::system_error(errno, std::generic_category(), paths[i]);
        }
    } catch (...) {
        removeAll();
        throw;
    }
}

}  // namespace

int main(int argc, char** argvNarrow) {
    std::vector<std::string> arguments = lorvik::CommandLineArguments(argc, argvNarrow);
    // These pointers lead into the strings of arguments, which must stay alive and unchanged while
    // options are parsed. The null at the end keeps the form of a normal argv.
    std::vector<char*> argvUtf8;
    for (std::string& argument : arguments) argvUtf8.push_back(argument.data());
    argvUtf8.push_back(nullptr);
    argc = static_cast<int>(arguments.size());
    char** argv = argvUtf8.data();
    // The values start above the character range, so none can equal the '?' that getopt_long
    // returns for an unknown option or a missing argument.
    enum : int {
        kToday = 1000,
        kRecords,
        kCrOnly,
        kNoSymbols,
        kHomeOnly,
        kOtherOnly,
        kVolumes,
        kSeed,
        kFaulty,
        kOutput,
        kHelp
    };
    static const option kOptions[] = {
        {"today", required_argument, nullptr, kToday},
        {"records", required_argument, nullptr, kRecords},
        {"cr-only", no_argument, nullptr, kCrOnly},
        {"no-symbols", no_argument, nullptr, kNoSymbols},
        {"home-only", no_argument, nullptr, kHomeOnly},
        {"other-only", no_argument, nullptr, kOtherOnly},
        {"volumes", required_argument, nullptr, kVolumes},
        {"seed", required_argument, nullptr, kSeed},
        {"faulty", optional_argument, nullptr, kFaulty},
        {"output", required_argument, nullptr, kOutput},
        {"help", no_argument, nullptr, kHelp},
        {nullptr, 0, nullptr, 0},
    };

    lorvik::gen::GenOptions options;
    options.today = lorvik::SystemClock().Today();
    int volumeCount = 1;
    std::string output;
    bool homeOnly = false;
    bool otherOnly = false;

    try {
        // Silences getopt's own message; the default case below reports the error instead.
        opterr = 0;
        int opt = 0;
        while ((opt = getopt_long(argc, argv, "", kOptions, nullptr)) != -1) {
            switch (opt) {
            case kToday: options.today = ParseDate(optarg); break;
            case kRecords:
                options.records = ParseNumber(optarg, 1, 2 * lorvik::gen::kMaxCountPerType, "record count");
                break;
            case kCrOnly: options.crOnly = true; break;
            case kNoSymbols: options.symbolLines = false; break;
            case kHomeOnly: homeOnly = true; break;
            case kOtherOnly: otherOnly = true; break;
            case kVolumes: volumeCount = static_cast<int>(ParseNumber(optarg, 1, 26, "volume count")); break;
            case kSeed: options.seed = static_cast<std::uint32_t>(ParseNumber(optarg, 0, UINT32_MAX, "seed")); break;
            // The list must be attached with "=": after "--faulty amount" optarg is null, and
            // "amount" is later refused as an unexpected argument.
            case kFaulty: options.faults = ParseFaults(optarg); break;
            case kOutput: output = optarg; break;
            case kHelp: std::cout << kUsage; return 0;
            default:
                throw UsageError(std::string("unknown or incomplete option: ") +
                                 (optind > 0 && optind <= argc ? argv[optind - 1] : "?"));
            }
        }
        if (optind < argc) throw UsageError(std::string("unexpected argument: ") + argv[optind]);
        if (homeOnly && otherOnly) throw UsageError("--home-only and --other-only exclude each other");
        // Each "only" option switches off the other group, so both together would leave no clients
        // at all.
        options.otherBanks = !homeOnly;
        options.homeBank = !otherOnly;
        if (output.empty() && volumeCount > 1) throw UsageError("--volumes needs --output");
        // Only this call's invalid_argument counts as a usage error; one thrown during writing
        // ends with kExitError.
        try {
            lorvik::gen::CheckOptions(options);
        } catch (const std::invalid_argument& e) {
            throw UsageError(e.what());
        }
        const std::vector<std::string> paths =
            output.empty() ? std::vector<std::string>{} : VolumePaths(output, volumeCount);

        if (paths.empty()) {
            lorvik::UseBinaryMode(stdout);  // the data's own CR LF, nothing added
            lorvik::gen::WriteDataFile(options, STDOUT_FILENO);
        } else {
            WriteVolumes(options, paths);
        }
    } catch (const UsageError& e) {
        std::cerr << "lorvik-gen: " << e.what() << '\n' << kUsage;
        return kExitUsage;
    } catch (const std::exception& e) {
        std::cerr << "lorvik-gen: " << e.what() << '\n';
        return kExitError;
    }
    return 0;
}
