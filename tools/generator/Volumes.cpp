// Cutting a file into volumes, in memory or streamed to one descriptor per
// volume, so that no volume but the last looks complete to the joining.
#include "tools/generator/DataGenerator.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "input/VolumeNames.h"
#include "tools/generator/Random.h"
#include "tools/generator/Sinks.h"

namespace lorvik::gen {

std::vector<std::uint64_t> ChooseVolumeCuts(std::uint64_t byteCount, int volumeCount, std::uint32_t seed,
                                            const std::function<bool(std::uint64_t)>& isBadCut) {
    if (volumeCount < 1) throw std::invalid_argument("at least one volume");
    const auto n = static_cast<std::uint64_t>(volumeCount);
    if (n > byteCount) throw std::invalid_argument("more volumes than bytes");
    Random rnd(0x566F6C756D65ull ^ seed);
    std::vector<std::uint64_t> cuts;
    std::uint64_t prev = 0;
    const std::uint64_t part = byteCount / n;
    for (std::uint64_t k = 1; k < n; ++k) {
        // Room for the volumes still to come, one byte each at least.
        const std::uint64_t lo = prev + 1;
        const std::uint64_t hi = byteCount - (n - k);
        const std::uint64_t jitter = part / 4;
        std::uint64_t cut = k * byteCount / n;
        if (jitter > 0) cut = cut - jitter + rnd.Next() % (2 * jitter + 1);
        cut = std::clamp(cut, lo, hi);
        // Step aside from a bad place, first backwards, then forwards.
        std::uint64_t good = cut;
        while (good >= lo && isBadCut(good)) --good;
        if (good < lo) {
            good = cut;
            while (good <= hi && isBadCut(good)) ++good;
            if (good > hi) throw std::invalid_argument("no place to cut the volumes");
        }
        cuts.push_back(good);
        prev = good;
    }
    return cuts;
}

std::vector<std::string> SplitIntoVolumes(const std::string& bytes, int volumeCount, std::uint32_t seed) {
    // A cut is bad when the data up to it would already pass the end test
    // of the volume assembly, which would then stop asking for volumes.
    const auto isBadCut = [&bytes](std::uint64_t cut) {
        if (cut < kEndTestBytes) return false;
        return EndsWithTrailer(std::string_view(bytes).substr(cut - kEndTestBytes, kEndTestBytes));
    };
    const std::vector<std::uint64_t> cuts = ChooseVolumeCuts(bytes.size(), volumeCount, seed, isBadCut);
    std::vector<std::string> volumes;
    std::uint64_t from = 0;
    for (std::uint64_t cut : cuts) {
        volumes.push_back(bytes.substr(from, cut - from));
        from = cut;
    }
    volumes.push_back(bytes.substr(from));
    return volumes;
}

GenSummary WriteDataFileVolumes(const GenOptions& options, const std::vector<int>& fds, std::uint32_t seed) {
    if (fds.size() == 1) return WriteDataFile(options, fds[0]);  // nothing to cut
    const GenSummary measured = MeasureDataFile(options);
    const std::uint64_t size = measured.bytes;
    // A generated file holds one trailer, its last line; the only place
    // where the joined data could look complete too early is between the
    // trailer's CR and its LF.
    const bool crLf = !options.crOnly;
    const auto isBadCut = [size, crLf](std::uint64_t cut) { return crLf && cut + 1 == size; };
    VolumeSink sink(fds, ChooseVolumeCuts(size, static_cast<int>(fds.size()), seed, isBadCut));
    return Generate(options, sink);
}

}  // namespace lorvik::gen
