// fuzz_seeds CHECK_DIR VOLUMES_DIR: writes the seed corpus of the two fuzz
// targets from the generator: valid files of every shape the generator
// knows, files with faults on purpose, other line ends, damaged ends, and
// the same files cut into volumes in the volume target's input layout.
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/FuzzHarness.h"
#include "tools/generator/DataGenerator.h"

namespace {

using lorvik::gen::GenOptions;

int g_nWritten = 0;

void Put(const std::string& folder, const std::string& name, const std::string& bytes) {
    if (!lorvik::fuzz::WriteWhole(folder + "/" + name, bytes)) throw std::runtime_error("cannot write " + name);
    ++g_nWritten;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size()) {
        text.replace(pos, from.size(), to);
    }
    return text;
}

GenOptions Base() {
    GenOptions o;
    o.today = lorvik::fuzz::FuzzClock().Today();
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds CHECK_DIR VOLUMES_DIR\n");
        return 64;
    }
    const std::string checkDir = argv[1];
    const std::string volumesDir = argv[2];
    std::filesystem::create_directories(checkDir);
    std::filesystem::create_directories(volumesDir);

    try {
        // Valid files: sizes, sections, symbol lines, periods, special
        // pooling accounts and turnover codes.
        std::vector<std::pair<std::string, GenOptions>> valid;
        for (std::uint32_t seed = 1; seed <= 4; ++seed) {
            GenOptions o = Base();
            o.seed = seed;
            o.records = seed == 4 ? 12 : static_cast<std::int64_t>(seed);
            valid.emplace_back("valid-" + std::to_string(seed), o);
        }
        {
            GenOptions o = Base();
            o.otherBanks = false;
            o.records = 6;
            valid.emplace_back("home-only", o);
            o = Base();
            o.homeBank = false;
            valid.emplace_back("other-only", o);
            o = Base();
            o.symbolLines = false;
            valid.emplace_back("no-symbols", o);
            o = Base();
            o.periodOffset = -1;
            valid.emplace_back("last-month", o);
            o = Base();
            o.periodOffset = 1;
            valid.emplace_back("next-month", o);
            o = Base();
            o.poolingAccount = "0204067311";
            o.paymentTurnoverCode = 63;
            o.seed = 7;
            valid.emplace_back("pooling-63", o);
            o = Base();
            o.poolingAccount = "0207046321";
            o.records = 6;
            o.seed = 8;
            valid.emplace_back("exempt-symbols", o);
            o = Base();
            o.maxAmount = lorvik::gen::kMaxTrailerSum;
            o.records = 1;
            o.seed = 9;
            valid.emplace_back("largest-amount", o);
        }

        for (const auto& [name, options] : valid) {
            const std::string crlf = lorvik::gen::GenerateDataFile(options);
            Put(checkDir, name, crlf);
            GenOptions crOnly = options;
            crOnly.crOnly = true;
            const std::string cr = lorvik::gen::GenerateDataFile(crOnly);
            Put(checkDir, name + "-cr", cr);

            // Volume seeds: two cuts inside the data, one at the edge of the
            // 50 bytes that the end test reads, one inside the trailer.
            const std::size_t n = crlf.size();
            Put(volumesDir, name + "-1", lorvik::fuzz::MakeVolumeInput(crlf, {}));
            Put(volumesDir, name + "-2", lorvik::fuzz::MakeVolumeInput(crlf, {n / 2}));
            Put(volumesDir, name + "-3", lorvik::fuzz::MakeVolumeInput(cr, {n / 3, n - 30}));
            Put(volumesDir, name + "-4", lorvik::fuzz::MakeVolumeInput(crlf, {n / 4, n - 50, n - 1}));
        }

        // Faults on purpose, one at a time and together.
        for (unsigned fault : std::initializer_list<unsigned>{lorvik::gen::kFaultAmountDigit, lorvik::gen::kFaultAccountMod11,
                               lorvik::gen::kFaultConstantSymbol, lorvik::gen::kFaultTextByte,
                               lorvik::gen::kFaultTrailerSum, lorvik::gen::kDemoFaults}) {
            GenOptions o = Base();
            o.records = 5;
            o.faults = fault;
            Put(checkDir, "fault-" + std::to_string(fault), lorvik::gen::GenerateDataFile(o));
        }

        // Damaged line ends and ends of data.
        GenOptions o = Base();
        const std::string file = lorvik::gen::GenerateDataFile(o);
        const std::string damaged[][2] = {
            {"lf-only", Replace(file, "\r\n", "\n")},
            {"eof-byte", file + "\x1A"},
            {"empty-line-after", file + "\r\n"},
            {"line-after", file + "KZ:0000000\r\n"},
            {"no-last-line-end", file.substr(0, file.size() - 2)},
            {"cut-in-trailer", file.substr(0, file.size() - 20)},
            {"header-only", file.substr(0, file.find('\n') + 1)},
            {"empty", ""},
        };
        for (const auto& [name, bytes] : damaged) {
            Put(checkDir, name, bytes);
            Put(volumesDir, name, lorvik::fuzz::MakeVolumeInput(bytes, {bytes.size() / 2}));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    std::printf("fuzz_seeds: %d seeds\n", g_nWritten);
    return 0;
}
