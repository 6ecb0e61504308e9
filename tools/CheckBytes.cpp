// Prints the protocol of a data file checked as it stands (no questions): a
// quick look at what the engine says, converted to UTF-8.
//
// It is also the reference that tests hold `lorvik INPUT OUTPUT` to: with
// --rule-by-rule every line is judged by its plain rules alone, with no
// shortcut and no vector kernel, and with --raw the protocol comes out as
// lorvik writes it into OUTPUT (Windows-1250, CR LF), byte for byte. Several
// files are the volumes of one data file in their order, joined one after the
// other as lorvik joins them; the protocol names the first, and the byte sum
// covers every byte of them all.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "base/TextCodec.h"
#include "engine/DataChecker.h"
#include "input/VolumeNames.h"

namespace {

constexpr const char* kUsage =
    "usage: lorvik-check-bytes [--rule-by-rule] [--raw] FILE...\n"
    "Checks the data file made of the volumes FILE... (joined in their order)\n"
    "and prints its protocol in UTF-8.\n"
    "\n"
    "  --rule-by-rule  judge every line by its rules alone (the reference check)\n"
    "  --raw           print the protocol's bytes as lorvik writes them\n"
    "                  (Windows-1250, CR LF) instead of UTF-8\n";

class QuietServices : public lorvik::NoDialogServices {
public:
    lorvik::MsgAnswer MessageBox(lorvik::MsgKind kind, std::string_view text, lorvik::MsgIcon) override {
        std::cerr << lorvik::Cp1250ToUtf8(text) << '\n';
        return lorvik::UnansweredAnswer(kind);
    }
};

struct Options {
    bool ruleByRule = false;
    bool raw = false;
    std::vector<std::string> files;
};

// The options and files of the command line; false for a command line that
// is not one (the message is printed).
bool ParseArguments(int argc, char** argv, Options& options) {
    bool filesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (filesOnly || arg.empty() || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
        } else if (arg == "--") {
            filesOnly = true;
        } else if (arg == "--rule-by-rule") {
            options.ruleByRule = true;
        } else if (arg == "--raw") {
            options.raw = true;
        } else {
            std::cerr << "lorvik-check-bytes: unknown option '" << arg << "'\n" << kUsage;
            return false;
        }
    }
    if (options.files.empty()) {
        std::cerr << kUsage;
        return false;
    }
    return true;
}

// Appends the file's bytes to data; false when it cannot be read.
bool AppendFile(const std::string& path, std::string& data) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    data.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    Options options;
    if (!ParseArguments(argc, argv, options)) return 64;

    std::string bytes;
    for (const std::string& file : options.files) {
        if (!AppendFile(file, bytes)) {
            std::cerr << "cannot open " << file << '\n';
            return 2;
        }
    }
    // Counted here byte by byte rather than by the kernels the check uses, so
    // that the reference does not lean on what it holds the program to.
    std::uint16_t checksum = 0;
    for (unsigned char b : bytes) checksum = static_cast<std::uint16_t>(checksum + b);
    // The protocol shows the first volume's name as lorvik does: the last
    // part of the path, in Windows-1250.
    const std::string name = lorvik::Utf8ToCp1250(lorvik::BaseName(options.files.front()));

    QuietServices ui;
    lorvik::CDataChecker checker;
    if (options.ruleByRule) checker.SetCheckPath(lorvik::CheckPath::RuleByRule);
    checker.RunOnData(std::move(bytes), name, checksum, ui);
    const std::string protocol = checker.GetProtocol();
    if (options.raw) {
        // Standard output is a byte stream here: nothing is converted.
        if (std::fwrite(protocol.data(), 1, protocol.size(), stdout) != protocol.size() || std::fflush(stdout) != 0)
            return 1;
        return 0;
    }
    std::cout << lorvik::Cp1250ToUtf8(protocol);
    return std::cout.flush() ? 0 : 1;
}
