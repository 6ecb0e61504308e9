// No byte outside the data is ever read, whatever the data holds: every
// room the data lies in ends where an inaccessible page begins, so that a
// vector load or a lookup past the end stops the test at once (a sanitizer
// sees neither a gather nor a load that lands in other mapped memory).
//
// First the stretch judge and the line reader over every prefix of sound
// and damaged files, each prefix the whole of its room; then whole checks
// through every kind of data source, with guard pages behind every window,
// block and line room: a small file read whole, a large one read into the
// blocks of the stream, volumes read in place (into those blocks, or by the
// check itself), volumes joined into the temporary file while the check
// goes along, and the temporary file read through its window after a
// joining with a dialog. The web build reads through the same sources. Every
// kernel level this processor has; each protocol that of the rule-by-rule
// check of the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/ByteRoom.h"
#include "engine/DataChecker.h"
#include "engine/LineReaderFast.h"
#include "input/CheckRun.h"
#include "input/VolumeNames.h"
#include "rules/fast/SoundStretches.h"
#include "support/ByteSum.h"
#include "support/KernelLevels.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"
#include "tools/generator/DataGenerator.h"

namespace lorvik::test {
namespace {

const LocalDate kToday{2025, 1, 15};

std::string MadeFile(std::int64_t records, bool crOnly, std::uint32_t seed, unsigned faults = gen::kFaultNone) {
    gen::GenOptions options;
    options.today = kToday;
    options.records = records;
    options.crOnly = crOnly;
    options.seed = seed;
    options.faults = faults;
    return gen::GenerateDataFile(options);
}

// Bytes changed past the header: to line ends, tags' letters, a dot or any
// value, a part of them in the client accounts' columns of a record, whose
// digits the lanes look their tables up by.
std::string Damaged(std::string bytes, std::uint32_t seed, int changes) {
    std::mt19937 random(seed);
    const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    static const std::string kBytes = std::string("\r\n.:BZTEVKS0 \xFF", 14) + std::string(1, '\0');
    for (int i = 0; i < changes; ++i) {
        std::size_t at = 100 + below(bytes.size() - 200);
        if (below(2) == 0) {
            const std::size_t record = bytes.find("BZ:", at);
            if (record != std::string::npos && record + 64 <= bytes.size()) at = record + 34 + below(16);
        }
        bytes[at] = below(3) == 0 ? static_cast<char>(below(256)) : kBytes[below(kBytes.size())];
    }
    return bytes;
}

// Hands out the views it is given, in order.
class ViewSource final : public DataSource {
public:
    explicit ViewSource(std::vector<std::string_view> views) : m_views(std::move(views)) {}
    std::string_view NextChunk() override { return m_next < m_views.size() ? m_views[m_next++] : std::string_view(); }

private:
    std::vector<std::string_view> m_views;
    std::size_t m_next = 0;
};

// Every line of the view, read with the limits the check reads with.
std::int64_t ReadEveryLine(std::string_view bytes) {
    LineReader reader;
    reader.Attach(std::make_unique<ViewSource>(std::vector<std::string_view>{bytes}));
    constexpr std::size_t kLimits[] = {44, 24, 64, 21, 64, 64};
    for (std::size_t i = 0;; ++i) {
        reader.ReadLine(kLimits[i % std::size(kLimits)]);
        if (reader.Line().empty()) return reader.LineNumber();
    }
}

TEST(ReadsWithinData, TheStretchJudgeAndTheLineReaderStayInsideEveryPrefix) {
    if (!GuardPagesAvailable()) GTEST_SKIP() << "no guard pages on this system";
    const std::string sound = MadeFile(40, false, 3);
    const std::vector<std::string> files = {sound, MadeFile(40, true, 4), Damaged(sound, 5, 12),
                                            Damaged(MadeFile(40, false, 6), 7, 30)};
    const SoundRecordContext headers[] = {SoundRecordContext{}, SoundRecordContext::Of(65, 41, "2501", false)};
    for (const KernelLevel level : AvailableKernelLevels()) {
        const ScopedKernelLevel scoped(level);
        SCOPED_TRACE(ScopedKernelLevel::LevelName(level));
        for (std::size_t fileNumber = 0; fileNumber < files.size(); ++fileNumber) {
            const std::string& file = files[fileNumber];
            std::int64_t wholeFileRecords = 0;  // in the stretches of the whole file
            for (std::size_t n = 0; n <= file.size(); ++n) {
                const ByteRoom room = ByteRoom::AgainstGuardPage(n);
                if (n > 0) std::memcpy(room.data(), file.data(), n);
                const SoundRecordContext& header = headers[n % 2];
                std::vector<SoundStretch> stretches;
                FindSoundStretches(room.data(), n, header, stretches);
                if (n == file.size()) {
                    for (const SoundStretch& stretch : stretches) wholeFileRecords += stretch.records;
                }
                // From the start of the last lines, where the room ends soonest.
                for (std::size_t at = n > 200 ? n - 200 : 0; at < n; ++at) {
                    if (at > 0 && room.data()[at - 1] != '\n' && room.data()[at - 1] != '\r') continue;
                    SoundStretch stretch;
                    JudgeSoundStretchAt(room.data(), n, at, header, 1000, stretch);
                }
                ASSERT_GE(ReadEveryLine({room.data(), n}), n > 0 ? 1 : 0) << "file " << fileNumber << ", " << n << " bytes";
            }
            // The sound files' records were judged in stretches, not passed by.
            if (fileNumber < 2) {
                EXPECT_GE(wholeFileRecords, 38) << "file " << fileNumber;
            }
        }
    }
}

class ReadsWithinDataTest : public ::testing::Test {
protected:
    // The protocol of the bytes as the rule-by-rule check gives it.
    std::string ReferenceProtocol(const std::string& bytes) {
        ScriptedServices ui;
        CDataChecker checker(m_clock);
        checker.SetCheckPath(CheckPath::RuleByRule);
        checker.RunOnData(bytes, "12345678.01A", ByteSum(bytes), ui);
        return checker.GetProtocol();
    }

    // The volumes written, the first one's path.
    std::string WriteVolumes(const std::vector<std::string>& volumes) {
        std::string path = (m_data.Path() / "12345678.01A").string();
        const std::string first = path;
        for (const std::string& volume : volumes) {
            WriteFile(path, volume);
            path = NextVolumePath(path);
        }
        return first;
    }

    test::CheckTempDir m_tmp;
    test::TempDir m_data;
    FixedDateClock m_clock{kToday};
};

TEST_F(ReadsWithinDataTest, EverySourceOnEveryLevelOverSoundAndDamagedFiles) {
    if (!GuardPagesAvailable()) GTEST_SKIP() << "no guard pages on this system";
    // More than 4 MiB: a single volume that large is read into the blocks of
    // the stream, and the temporary file through more than one window.
    const std::string large = MadeFile(46000, false, 8);
    ASSERT_GT(large.size(), std::size_t{4} << 20);
    struct Case {
        const char* what;
        std::string bytes;
        int volumeCount;
        bool dialog;
        bool interactive = false;  // somebody answers: the volumes are copied
    };
    const std::vector<Case> cases = {
        {"a small file read whole", MadeFile(300, false, 9), 1, false},
        {"a small damaged file read whole", Damaged(MadeFile(300, true, 10), 11, 40), 1, false},
        {"a small faulty file read whole", MadeFile(50, false, 12, gen::kDemoFaults), 1, false},
        {"a large file in the blocks of the stream", large, 1, false},
        {"a large damaged file in the blocks of the stream", Damaged(large, 13, 200), 1, false},
        {"volumes read in place into the blocks of the stream", Damaged(large, 14, 50), 3, false},
        {"small volumes read in place by the check itself", Damaged(MadeFile(300, false, 16), 17, 40), 3, false},
        {"volumes joined on a terminal while the check goes along", Damaged(large, 18, 50), 3, false, true},
        {"volumes joined with a dialog, the temporary file read through its window", Damaged(large, 15, 50), 2,
         true},
    };
    const ScopedGuardPages guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteVolumes(c.volumeCount == 1 ? std::vector<std::string>{c.bytes}
                                                              : gen::SplitIntoVolumes(c.bytes, c.volumeCount, 16));
        const std::string expected = ReferenceProtocol(c.bytes);
        for (const KernelLevel level : AvailableKernelLevels()) {
            const ScopedKernelLevel scoped(level);
            SCOPED_TRACE(ScopedKernelLevel::LevelName(level));
            ScriptedServices ui(c.dialog);
            ui.SetInteractive(c.dialog || c.interactive);
            CDataChecker checker(m_clock);
            EXPECT_EQ(lorvik::Run(checker, path, ui), kErrorSuccess);
            EXPECT_EQ(checker.GetProtocol(), expected);
        }
    }
}

}  // namespace
}  // namespace lorvik::test
