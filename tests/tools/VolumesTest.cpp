// Generated files cut into volumes: joined they give the file back, no
// volume but the last lets the volume assembly think the data complete, and
// the check joins them into a file without errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "base/SystemCalls.h"
#include "input/CheckRun.h"
#include "input/VolumeNames.h"
#include "tests/tools/GenCheck.h"

namespace lorvik::test {
namespace {

using gen::GenOptions;
using gen::GenSummary;

GenOptions SmallOptions(bool crOnly, std::int64_t records) {
    GenOptions o;
    o.today = {2025, 11, 20};
    o.records = records;
    o.crOnly = crOnly;
    return o;
}

bool LooksComplete(std::string_view joined) {
    return joined.size() >= kEndTestBytes && EndsWithTrailer(joined.substr(joined.size() - kEndTestBytes));
}

// Every volume holds bytes, the volumes join to the file, and only the
// whole file passes the end test.
void ExpectGoodVolumes(const std::string& bytes, const std::vector<std::string>& volumes, int n) {
    ASSERT_EQ(volumes.size(), static_cast<std::size_t>(n));
    std::string joined;
    for (std::size_t k = 0; k < volumes.size(); ++k) {
        EXPECT_FALSE(volumes[k].empty()) << "volume " << k;
        joined += volumes[k];
        if (k + 1 < volumes.size()) {
            EXPECT_FALSE(LooksComplete(joined)) << "after volume " << k;
        }
    }
    EXPECT_TRUE(joined == bytes);
    EXPECT_TRUE(LooksComplete(joined));
}

TEST(GeneratorVolumes, JoinBackAndNeverLookCompleteEarly) {
    int cutsInsideTrailer = 0;
    for (bool crOnly : {false, true}) {
        for (std::int64_t records : {1, 30}) {
            const std::string bytes = gen::GenerateDataFile(SmallOptions(crOnly, records));
            const std::size_t trailerStart = bytes.rfind("KZ:");
            for (int n : {2, 3, 5, 8}) {
                for (std::uint32_t seed = 1; seed <= 25; ++seed) {
                    SCOPED_TRACE(testing::Message() << "CR only " << crOnly << ", records " << records
                                                    << ", volumes " << n << ", seed " << seed);
                    const auto volumes = gen::SplitIntoVolumes(bytes, n, seed);
                    ExpectGoodVolumes(bytes, volumes, n);
                    std::size_t at = 0;
                    for (std::size_t k = 0; k + 1 < volumes.size(); ++k) {
                        at += volumes[k].size();
                        cutsInsideTrailer += at > trailerStart;
                    }
                }
            }
        }
    }
    // The cases above include trailers split across volumes.
    EXPECT_GT(cutsInsideTrailer, 0);
}

TEST(GeneratorVolumes, TheTrailersLfIsNeverAVolumeOfItsOwn) {
    // The data up to the trailer's CR already passes the end test, so with
    // CR LF line ends a file cannot be cut into as many volumes as it has
    // bytes; with CR alone it can.
    GenOptions o = SmallOptions(false, 1);
    o.symbolLines = false;
    const std::string crlf = gen::GenerateDataFile(o);
    const int size = static_cast<int>(crlf.size());
    ExpectGoodVolumes(crlf, gen::SplitIntoVolumes(crlf, size - 1, 4), size - 1);
    EXPECT_THROW(gen::SplitIntoVolumes(crlf, size, 4), std::invalid_argument);

    o.crOnly = true;
    const std::string cr = gen::GenerateDataFile(o);
    const int crSize = static_cast<int>(cr.size());
    ExpectGoodVolumes(cr, gen::SplitIntoVolumes(cr, crSize, 4), crSize);
    EXPECT_THROW(gen::SplitIntoVolumes(cr, crSize + 1, 4), std::invalid_argument);
    EXPECT_THROW(gen::SplitIntoVolumes(cr, 0, 4), std::invalid_argument);
}

std::string ReadBack(std::FILE* f) {
    std::rewind(f);
    std::string bytes;
    char block[65536];
    std::size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
    return bytes;
}

// Streams the file into n temporary files and compares them with the
// volumes of the file split in memory.
void ExpectStreamedLikeSplit(const GenOptions& o, int n, std::uint32_t seed) {
    GenSummary inMemory;
    const std::string bytes = gen::GenerateDataFile(o, inMemory);
    const auto expected = gen::SplitIntoVolumes(bytes, n, seed);

    std::vector<std::FILE*> files;
    std::vector<int> fds;
    for (int k = 0; k < n; ++k) {
        files.push_back(std::tmpfile());
        ASSERT_NE(files.back(), nullptr);
        fds.push_back(fileno(files.back()));
    }
    const GenSummary streamed = gen::WriteDataFileVolumes(o, fds, seed);
    for (int k = 0; k < n; ++k) {
        EXPECT_TRUE(ReadBack(files[k]) == expected[k]) << "volume " << k;
        std::fclose(files[k]);
    }
    EXPECT_EQ(streamed.bytes, inMemory.bytes);
    EXPECT_EQ(streamed.checksum, inMemory.checksum);
}

TEST(GeneratorVolumes, StreamedVolumesAreCutLikeTheSplitFile) {
    for (bool crOnly : {false, true}) {
        for (std::uint32_t seed : {1u, 5u, 12u}) {
            SCOPED_TRACE(testing::Message() << "CR only " << crOnly << ", seed " << seed);
            GenOptions o = SmallOptions(crOnly, 500);
            o.seed = seed;
            ExpectStreamedLikeSplit(o, 4, seed);
        }
        // Volumes of one byte but one: the streamed cutting must avoid the
        // cut between the trailer's CR and LF as well.
        SCOPED_TRACE(testing::Message() << "CR only " << crOnly << ", tightest");
        GenOptions tiny = SmallOptions(crOnly, 1);
        tiny.symbolLines = false;
        const int size = static_cast<int>(gen::MeasureDataFile(tiny).bytes);
        ExpectStreamedLikeSplit(tiny, size - 1, 2);
        if (!crOnly) {
            std::vector<std::FILE*> files;
            std::vector<int> fds;
            for (int k = 0; k < size; ++k) {
                files.push_back(std::tmpfile());
                ASSERT_NE(files.back(), nullptr);
                fds.push_back(fileno(files.back()));
            }
            EXPECT_THROW(gen::WriteDataFileVolumes(tiny, fds, 2), std::invalid_argument);
            for (std::FILE* f : files) std::fclose(f);
        }
    }
}

TEST(GeneratorVolumes, TheCheckJoinsThemAndFindsNoError) {
    for (bool crOnly : {false, true}) {
        SCOPED_TRACE(crOnly ? "CR only" : "CR LF");
        TempDir dir;
        GenOptions o = SmallOptions(crOnly, 2000);
        std::vector<std::string> paths = {(dir.Path() / "20251120.01A").string()};
        for (int k = 1; k < 3; ++k) paths.push_back(NextVolumePath(paths.back()));
        std::vector<int> fds;
        for (const std::string& p : paths) {
            fds.push_back(System().Open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644));  // binary on Windows
            ASSERT_GE(fds.back(), 0);
        }
        const GenSummary summary = gen::WriteDataFileVolumes(o, fds, 7);
        for (int fd : fds) ::close(fd);

        FixedDateClock clock(o.today);
        ScriptedServices ui;  // answers Yes to every continuation question
        FaultRecorder recorder;
        CDataChecker checker(clock);
        checker.SetFaultObserver(&recorder);
        EXPECT_EQ(lorvik::Run(checker, paths[0], ui), kErrorSuccess);
        EXPECT_TRUE(recorder.faults.empty());

        // One question after each volume but the last, naming the next one.
        ASSERT_EQ(ui.boxes.size(), 2u);
        EXPECT_NE(ui.boxes[0].text.find("20251120.01B"), std::string::npos);
        EXPECT_NE(ui.boxes[1].text.find("20251120.01C"), std::string::npos);
        const std::string protocol = checker.GetProtocol();
        EXPECT_TRUE(EndsWith(protocol, ExpectedProtocolTail(summary))) << Cp1250ToUtf8(protocol);
    }
}

}  // namespace
}  // namespace lorvik::test
