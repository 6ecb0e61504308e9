// Every input kept under fuzz_check/ and fuzz_volumes/ beside this file once
// made a fuzz target fail; each must now pass the checks that target makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzHarness.h"
#include "support/TempDir.h"

namespace lorvik {
namespace {

// The saved inputs of a target; its folder exists only once one was saved.
std::vector<std::filesystem::path> SavedInputs(const std::string& target) {
    std::vector<std::filesystem::path> inputs;
    const std::filesystem::path folder = std::filesystem::path(LORVIK_FUZZ_REGRESSIONS_DIR) / target;
    if (!std::filesystem::is_directory(folder)) return inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

TEST(FuzzRegressionTest, WholeCheckInputs) {
    const auto inputs = SavedInputs("fuzz_check");
    if (inputs.empty()) GTEST_SKIP() << "no input of fuzz_check has been saved under tests/fuzz/regressions/";
    for (const auto& path : inputs) {
        EXPECT_EQ(fuzz::CheckBytes(test::ReadFile(path.string())), "") << path.filename();
    }
}

TEST(FuzzRegressionTest, VolumeInputs) {
    const auto inputs = SavedInputs("fuzz_volumes");
    if (inputs.empty()) GTEST_SKIP() << "no input of fuzz_volumes has been saved under tests/fuzz/regressions/";
    test::TempDir volumes;
    test::TempDir temp;
    ::setenv("TMPDIR", temp.Path().c_str(), 1);
    for (const auto& path : inputs) {
        const std::string bytes = test::ReadFile(path.string());
        const auto input = fuzz::SplitVolumeInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(fuzz::CheckVolumes(input, volumes.Path().string(), temp.Path().string()), "") << path.filename();
    }
}

}  // namespace
}  // namespace lorvik
