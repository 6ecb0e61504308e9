// Fuzz target: joining volumes. The input is split into up to four volumes
// (the first bytes choose the cut points), written as 12345678.01A, .01B, ...
// and checked through the real input assembly without anyone to ask: the end
// test decides whether the next volume is read. Joining the volumes that were
// read must give the same protocol as checking those bytes from memory.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/DataChecker.h"
#include "input/VolumeNames.h"

namespace {

class CBatchServices : public lorvik::CNoDialogServices {
public:
    lorvik::MsgAnswer MessageBox(std::string_view, lorvik::MsgButtons, lorvik::MsgIcon) override {
        return lorvik::MsgAnswer::Ok;
    }
    bool IsInteractive() const override { return false; }
};

const lorvik::CFixedDateClock kClock({2025, 1, 15});

std::string g_dir;

void WriteVolume(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/lorvik-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    g_dir = pattern;
    ::setenv("TMPDIR", g_dir.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(g_dir); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::size_t nVolumes = 1 + data[0] % 4;
    std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::vector<std::string> volumes;
    std::size_t pos = 0;
    for (std::size_t v = 0; v + 1 < nVolumes; ++v) {
        const std::size_t cut = bytes.empty() ? 0 : (data[1 + v % 2] * (v + 1)) % (bytes.size() + 1);
        const std::size_t end = std::max(pos, cut);
        volumes.push_back(bytes.substr(pos, end - pos));
        pos = end;
    }
    volumes.push_back(bytes.substr(pos));

    std::string path = g_dir + "/12345678.01A";
    for (const std::string& volume : volumes) {
        WriteVolume(path, volume);
        path = lorvik::NextVolumePath(path);
    }
    ::unlink(path.c_str());  // no stale volume after the last one

    // The volumes that the end test lets through, joined as the assembly does.
    std::string joined;
    for (const std::string& volume : volumes) {
        joined += volume;
        const bool complete = joined.size() >= lorvik::kEndTestBytes &&
                              lorvik::EndsWithTrailer(std::string_view(joined).substr(joined.size() - lorvik::kEndTestBytes));
        if (complete) break;
    }

    CBatchServices ui;
    lorvik::CDataChecker fromFiles(kClock);
    const int result = fromFiles.Run(g_dir + "/12345678.01A", ui);
    if (result != 0) __builtin_trap();

    lorvik::CDataChecker fromMemory(kClock);
    std::uint16_t checksum = 0;
    for (unsigned char b : joined) checksum = static_cast<std::uint16_t>(checksum + b);
    fromMemory.RunOnData(joined, joined.empty() ? "" : "12345678.01A", checksum, ui);
    if (fromFiles.GetProtocol() != fromMemory.GetProtocol()) __builtin_trap();

    for (std::size_t v = 0; v < volumes.size(); ++v) {
        std::string name = g_dir + "/12345678.01" + static_cast<char>('A' + v);
        ::unlink(name.c_str());
    }
    return 0;
}
