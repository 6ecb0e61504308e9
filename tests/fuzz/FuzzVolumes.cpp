// Fuzz target: joining volumes. The first bytes of the input say how many
// volumes (1 to 4) and where the data is cut (FuzzHarness.h); the volumes
// are written as 12345678.01A, .01B, ... and checked through the real input
// assembly without anyone to ask. Joining the volumes that were read must
// give the same protocol as checking those bytes from memory, and leave no
// temporary file behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzHarness.h"

namespace {

std::string g_volumes;  // the volumes of the current input
std::string g_temp;     // TMPDIR of the assembly

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Volumes and the temporary file live in memory where the system offers
    // a RAM file system: every input writes and reads them afresh.
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/lorvik-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    g_volumes = pattern + "/volumes";
    g_temp = pattern + "/temp";
    std::filesystem::create_directory(g_volumes);
    std::filesystem::create_directory(g_temp);
    ::setenv("TMPDIR", g_temp.c_str(), 1);
    static std::string root = pattern;
    std::atexit([] { std::filesystem::remove_all(root); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem =
        lorvik::fuzz::CheckVolumes(lorvik::fuzz::SplitVolumeInput(data, size), g_volumes, g_temp);
    if (!problem.empty()) {
        std::fprintf(stderr, "fuzz_volumes: %s\n", problem.c_str());
        __builtin_trap();
    }
    return 0;
}
