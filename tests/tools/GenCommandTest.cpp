// The command lorvik-gen run as a process: what it writes, where, and how it
// refuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/VolumeNames.h"
#include "tests/tools/GenCheck.h"

extern char** environ;

namespace lorvik::test {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    int nExit = -1;
    std::string out;
    std::string err;
};

// Runs lorvik-gen with the arguments; its output streams go to files in dir.
RunResult RunGen(const CTempDir& dir, const std::vector<std::string>& args) {
    const std::string program = std::string(LORVIK_BINARY_DIR) + "/tools/lorvik-gen";
    const fs::path outPath = dir.Path() / "stdout";
    const fs::path errPath = dir.Path() / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    RunResult r;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = ReadFileBytes(outPath);
    r.err = ReadFileBytes(errPath);
    return r;
}

gen::GenOptions OptionsLikeTheCommand(const LocalDate& today, std::int64_t records, std::uint32_t seed) {
    gen::GenOptions o;
    o.today = today;
    o.nRecords = records;
    o.nSeed = seed;
    return o;
}

TEST(GenCommand, WritesVolumesThatJoinToTheFileOfTheSameOptions) {
    CTempDir dir;
    const fs::path first = dir.Path() / "12345678.01A";
    const RunResult r = RunGen(dir, {"--today", "2024-02-29", "--records", "300", "--seed", "42",
                                     "--volumes", "3", "--cr-only", "--output", first.string()});
    EXPECT_EQ(r.nExit, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    gen::GenOptions o = OptionsLikeTheCommand({2024, 2, 29}, 300, 42);
    o.bCrOnly = true;
    const auto expected = gen::SplitIntoVolumes(gen::GenerateDataFile(o), 3, 42);
    const std::string names[] = {"12345678.01A", "12345678.01B", "12345678.01C"};
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(ReadFileBytes(dir.Path() / names[k]) == expected[k]) << names[k];
    EXPECT_FALSE(fs::exists(dir.Path() / "12345678.01D"));
}

TEST(GenCommand, WithoutOutputWritesTheFileToStandardOutput) {
    CTempDir dir;
    const RunResult r = RunGen(dir, {"--today", "2025-01-01", "--records", "20", "--seed", "3",
                                     "--home-only", "--no-symbols"});
    EXPECT_EQ(r.nExit, 0) << r.err;
    gen::GenOptions o = OptionsLikeTheCommand({2025, 1, 1}, 20, 3);
    o.bOtherBanks = false;
    o.bSymbolLines = false;
    EXPECT_TRUE(r.out == gen::GenerateDataFile(o));
}

TEST(GenCommand, TodayDefaultsToTheLocalDate) {
    CTempDir dir;
    const LocalDate before = CSystemClock().Today();
    const RunResult r = RunGen(dir, {"--records", "2"});
    const LocalDate after = CSystemClock().Today();
    ASSERT_EQ(r.nExit, 0) << r.err;
    const std::string created = r.out.substr(24, 6);  // header columns 25-30
    const auto rrmmdd = [](const LocalDate& d) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d%02d%02d", d.nYear % 100, d.nMonth, d.nDay);
        return std::string(text);
    };
    EXPECT_TRUE(created == rrmmdd(before) || created == rrmmdd(after)) << created;
}

TEST(GenCommand, FaultyFileShowsTheDemonstrationErrors) {
    CTempDir dir;
    const fs::path first = dir.Path() / "00000001.01A";
    const RunResult r = RunGen(dir, {"--today", "2025-07-01", "--records", "10", "--faulty",
                                     "--output", first.string()});
    ASSERT_EQ(r.nExit, 0) << r.err;
    CheckOutcome out = CheckBytes(ReadFileBytes(first), {2025, 7, 1});
    std::sort(out.faults.begin(), out.faults.end());
    // The trailer's credit sum is spoilt when the file has payments, else
    // its debit sum.
    const Rule trailer = out.totAll.nCount11 > 0 ? Rule::KM2 : Rule::KM4;
    std::vector<Rule> expected = {Rule::B12, Rule::B16, Rule::T4, trailer};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(out.faults, expected);
    EXPECT_NE(out.protocol.find("Opravte si"), std::string::npos);

    const RunResult chosen = RunGen(dir, {"--today", "2025-07-01", "--records", "10", "--faulty=amount"});
    ASSERT_EQ(chosen.nExit, 0) << chosen.err;
    EXPECT_EQ(CheckBytes(chosen.out, {2025, 7, 1}).faults, std::vector<Rule>{Rule::B5});
}

TEST(GenCommand, NeverOverwritesAFile) {
    CTempDir dir;
    const fs::path second = dir.Path() / "12345678.01B";
    {
        std::FILE* f = std::fopen(second.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("older data", f);
        std::fclose(f);
    }
    const RunResult r = RunGen(dir, {"--today", "2025-07-01", "--volumes", "3", "--output",
                                     (dir.Path() / "12345678.01A").string()});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_NE(r.err.find("12345678.01B"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileBytes(second), "older data");
    // Nothing of the new file is left behind either.
    EXPECT_FALSE(fs::exists(dir.Path() / "12345678.01A"));
    EXPECT_FALSE(fs::exists(dir.Path() / "12345678.01C"));
}

TEST(GenCommand, UsageErrorsExitWith64AndWriteNothing) {
    CTempDir dir;
    const std::string out = (dir.Path() / "12345678.01A").string();
    const std::vector<std::vector<std::string>> cases = {
        {"--records", "0"},
        {"--records", "12x"},
        {"--records", "19999999", "--home-only", "--today", "2025-07-01"},  // beyond one type's count
        {"--today", "2025-13-01"},
        {"--today", "2025-02-29"},
        {"--today", "25-02-01"},
        {"--today", "1999-12-31"},
        {"--home-only", "--other-only"},
        {"--volumes", "2"},
        {"--volumes", "0", "--output", out},
        {"--volumes", "27", "--output", out},
        {"--seed", "-1"},
        {"--faulty=bogus"},
        {"--output", (dir.Path() / "data.txt").string()},
        {"--output", out, "extra"},
        {"--unknown"},
        {"--records"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const std::string& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        const RunResult r = RunGen(dir, args);
        EXPECT_EQ(r.nExit, 64);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: lorvik-gen"), std::string::npos);
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(GenCommand, VolumeLettersStopAtZ) {
    // From Y only Y and Z remain; a third volume would need "[".
    CTempDir dir;
    const fs::path first = dir.Path() / "12345678.01Y";
    EXPECT_EQ(RunGen(dir, {"--volumes", "3", "--output", first.string()}).nExit, 64);
    EXPECT_EQ(RunGen(dir, {"--volumes", "2", "--output", first.string()}).nExit, 0);
    EXPECT_TRUE(fs::exists(dir.Path() / "12345678.01Z"));
}

}  // namespace
}  // namespace lorvik::test
