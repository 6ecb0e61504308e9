// The command lorvik-gen run as a process: what it writes, where, and how it
// refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/VolumeNames.h"
#include "support/Process.h"
#include "tests/tools/GenCheck.h"

namespace lorvik::test {
namespace {

namespace fs = std::filesystem;

// Runs lorvik-gen with the arguments.
ProcessResult RunGen(const std::vector<std::string>& args) {
    return RunProgram(std::string(LORVIK_BINARY_DIR) + "/tools/lorvik-gen", args);
}

gen::GenOptions OptionsLikeTheCommand(const LocalDate& today, std::int64_t records, std::uint32_t seed) {
    gen::GenOptions o;
    o.today = today;
    o.records = records;
    o.seed = seed;
    return o;
}

TEST(GenCommand, WritesVolumesThatJoinToTheFileOfTheSameOptions) {
    TempDir dir;
    const fs::path first = dir.Path() / "12345678.01A";
    const ProcessResult r = RunGen({"--today", "2024-02-29", "--records", "300", "--seed", "42",
                                    "--volumes", "3", "--cr-only", "--output", first.string()});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    gen::GenOptions o = OptionsLikeTheCommand({2024, 2, 29}, 300, 42);
    o.crOnly = true;
    const auto expected = gen::SplitIntoVolumes(gen::GenerateDataFile(o), 3, 42);
    const std::string names[] = {"12345678.01A", "12345678.01B", "12345678.01C"};
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(ReadFile(dir.Path() / names[k]) == expected[k]) << names[k];
    EXPECT_FALSE(fs::exists(dir.Path() / "12345678.01D"));
}

TEST(GenCommand, WithoutOutputWritesTheFileToStandardOutput) {
    const ProcessResult r = RunGen({"--today", "2025-01-01", "--records", "20", "--seed", "3",
                                    "--home-only", "--no-symbols"});
    EXPECT_EQ(r.exit, 0) << r.err;
    gen::GenOptions o = OptionsLikeTheCommand({2025, 1, 1}, 20, 3);
    o.otherBanks = false;
    o.symbolLines = false;
    EXPECT_TRUE(r.out == gen::GenerateDataFile(o));
}

TEST(GenCommand, TodayDefaultsToTheLocalDate) {
    const LocalDate before = SystemClock().Today();
    const ProcessResult r = RunGen({"--records", "2"});
    const LocalDate after = SystemClock().Today();
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::string created = r.out.substr(24, 6);  // header columns 25-30
    const auto rrmmdd = [](const LocalDate& d) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d%02d%02d", d.year % 100, d.month, d.day);
        return std::string(text);
    };
    EXPECT_TRUE(created == rrmmdd(before) || created == rrmmdd(after)) << created;
}

TEST(GenCommand, FaultyFileShowsTheDemonstrationErrors) {
    TempDir dir;
    const fs::path first = dir.Path() / "00000001.01A";
    const ProcessResult r = RunGen({"--today", "2025-07-01", "--records", "10", "--faulty",
                                    "--output", first.string()});
    ASSERT_EQ(r.exit, 0) << r.err;
    CheckOutcome out = CheckBytes(ReadFile(first), {2025, 7, 1});
    std::sort(out.faults.begin(), out.faults.end());
    // The trailer's credit sum is spoilt when the file has payments, else
    // its debit sum.
    const Rule trailer = out.totAll.nCount11 > 0 ? Rule::KM2 : Rule::KM4;
    std::vector<Rule> expected = {Rule::B12, Rule::B16, Rule::T4, trailer};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(out.faults, expected);
    EXPECT_NE(out.protocol.find("Opravte si"), std::string::npos);

    const ProcessResult chosen = RunGen({"--today", "2025-07-01", "--records", "10", "--faulty=amount"});
    ASSERT_EQ(chosen.exit, 0) << chosen.err;
    EXPECT_EQ(CheckBytes(chosen.out, {2025, 7, 1}).faults, std::vector<Rule>{Rule::B5});
}

TEST(GenCommand, NeverOverwritesAFile) {
    TempDir dir;
    const fs::path second = dir.Path() / "12345678.01B";
    WriteFile(second, "older data");
    const ProcessResult r = RunGen({"--today", "2025-07-01", "--volumes", "3", "--output",
                                    (dir.Path() / "12345678.01A").string()});
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("12345678.01B"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(second), "older data");
    // Nothing of the new file is left behind either.
    EXPECT_FALSE(fs::exists(dir.Path() / "12345678.01A"));
    EXPECT_FALSE(fs::exists(dir.Path() / "12345678.01C"));
}

TEST(GenCommand, UsageErrorsExitWith64AndWriteNothing) {
    TempDir dir;
    const std::string out = (dir.Path() / "12345678.01A").string();
    const std::vector<std::vector<std::string>> cases = {
        {"--records", "0"},
        {"--records", "12x"},
        {"--records", "19999999", "--home-only", "--today", "2025-07-01"},  // beyond one type's count
        // beyond one type's count only with the turnover codes this seed's file draws
        {"--records", "10000000", "--other-only", "--seed", "12", "--today", "2025-07-01"},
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
        const ProcessResult r = RunGen(args);
        EXPECT_EQ(r.exit, 64);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: lorvik-gen"), std::string::npos);
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(GenCommand, VolumeLettersStopAtZ) {
    // From Y only Y and Z remain; a third volume would need "[".
    TempDir dir;
    const fs::path first = dir.Path() / "12345678.01Y";
    EXPECT_EQ(RunGen({"--volumes", "3", "--output", first.string()}).exit, 64);
    EXPECT_EQ(RunGen({"--volumes", "2", "--output", first.string()}).exit, 0);
    EXPECT_TRUE(fs::exists(dir.Path() / "12345678.01Z"));
}

}  // namespace
}  // namespace lorvik::test
