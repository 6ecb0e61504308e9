// Stretches of sound records are taken by the check in one step: stretches the
// joining of volumes found ahead in the blocks it hands over, and stretches the
// check judges itself. Whatever the bytes, the outcome must be the one of the
// check reading and judging every line alone: the same protocol, the same
// faults and the same progress shown, wherever the pieces are cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/DataChecker.h"
#include "rules/RecordLayout.h"
#include "rules/fast/SoundStretches.h"
#include "rules/fast/SoundTransaction.h"
#include "support/CheckerAccess.h"
#include "support/FaultRecorder.h"
#include "support/KernelLevels.h"
#include "support/SampleFiles.h"
#include "support/ScriptedServices.h"
#include "tools/generator/DataGenerator.h"

namespace lorvik::test {
namespace {

const LocalDate kToday{2025, 1, 15};

// Hands the data out in pieces, each in a room of its own size as the
// blocks of the joining are (so that a sanitizer sees any read past it),
// and, once the header is known, finds the stretches of sound records in each
// piece. tamper adds a payment to the totals of every stretch, to show that
// the check takes the stretches as they are.
class JudgingSource final : public DataSource {
public:
    JudgingSource(std::string bytes, std::size_t piece, bool tamper = false)
        : m_bytes(std::move(bytes)), m_pieceNumber(piece), m_tamper(tamper) {}

    std::string_view NextChunk() override {
        m_stretches.clear();
        const std::size_t from = std::min(m_position, m_bytes.size());
        const std::size_t n = std::min(m_pieceNumber, m_bytes.size() - from);
        m_position += n;
        m_piece = std::make_unique<char[]>(n);
        std::memcpy(m_piece.get(), m_bytes.data() + from, n);
        const std::string_view chunk(m_piece.get(), n);
        if (m_hasHeader) FindSoundStretches(chunk.data(), chunk.size(), m_header, m_stretches);
        for (SoundStretch& stretch : m_stretches) {
            m_stretchRecords += stretch.records;
            if (m_tamper) stretch.all.Add(11, 1);
        }
        return chunk;
    }
    void PublishHeader(const SoundRecordContext& header) override {
        m_header = header;
        m_hasHeader = true;
    }
    std::span<const SoundStretch> SoundStretches() override { return m_stretches; }

    std::int64_t StretchRecords() const { return m_stretchRecords; }

private:
    std::string m_bytes;
    std::size_t m_pieceNumber;
    bool m_tamper;
    std::size_t m_position = 0;
    std::unique_ptr<char[]> m_piece;
    bool m_hasHeader = false;
    SoundRecordContext m_header;
    std::vector<SoundStretch> m_stretches;
    std::int64_t m_stretchRecords = 0;
};

struct Outcome {
    int result;
    std::string protocol;
    std::vector<Fault> faults;
    std::string lastDate;  // shown only by a protocol without errors, but given to every front end
    std::int64_t runRecords = 0;
};

Outcome CheckInPieces(const std::string& bytes, std::size_t piece, bool tamper = false) {
    const FixedDateClock clock(kToday);
    CDataChecker checker(clock);
    FaultRecorder recorder;
    checker.SetFaultObserver(&recorder);
    ScriptedServices ui;
    auto sourcePtr = std::make_unique<JudgingSource>(bytes, piece, tamper);
    const JudgingSource& source = *sourcePtr;
    const int result = CodeOf(checker.RunOnSource(std::move(sourcePtr), "12345678.01A", ByteSum(bytes), ui));
    return {result, checker.GetProtocol(), recorder.faults, checker.LastTransactionDate(), source.StretchRecords()};
}

// The whole data in one chunk, with stretches (the unattended check of a file
// that is not joined while it is checked) or, as the reference, every line
// read and judged alone.
Outcome CheckWhole(const std::string& bytes, bool runs, ScriptedServices& ui) {
    const FixedDateClock clock(kToday);
    CDataChecker checker(clock);
    checker.SetCheckPath(runs ? CheckPath::Stretches : CheckPath::RuleByRule);
    FaultRecorder recorder;
    checker.SetFaultObserver(&recorder);
    const int result = CodeOf(checker.RunOnData(bytes, "12345678.01A", ByteSum(bytes), ui));
    return {result, checker.GetProtocol(), recorder.faults, checker.LastTransactionDate()};
}

Outcome CheckWhole(const std::string& bytes, bool runs) {
    ScriptedServices ui;
    return CheckWhole(bytes, runs, ui);
}

Outcome CheckLineByLine(const std::string& bytes) { return CheckWhole(bytes, false); }

std::string MadeFile(std::int64_t records, bool crOnly, std::uint32_t seed) {
    gen::GenOptions options;
    options.today = kToday;
    options.records = records;
    options.crOnly = crOnly;
    options.seed = seed;
    return gen::GenerateDataFile(options);
}

TEST(SoundStretch, ValidFilesAreTakenStretchByStretchWithTheSameProtocol) {
    for (const bool crOnly : {false, true}) {
        SCOPED_TRACE(crOnly ? "CR" : "CR LF");
        const std::string bytes = MadeFile(20000, crOnly, 7);
        const Outcome whole = CheckLineByLine(bytes);
        ASSERT_TRUE(whole.faults.empty());
        // Left out of stretches: the first piece, read before the header's values
        // are known, and the records at the ends of the pieces.
        const std::vector<std::pair<std::size_t, double>> pieces = {{65536, 0.95}, {4093, 0.9}, {700, 0.6}};
        for (const auto& [piece, minShare] : pieces) {
            SCOPED_TRACE(piece);
            const Outcome inPieces = CheckInPieces(bytes, piece);
            EXPECT_EQ(inPieces.result, whole.result);
            EXPECT_EQ(inPieces.protocol, whole.protocol);
            EXPECT_TRUE(inPieces.faults.empty());
            EXPECT_GT(static_cast<double>(inPieces.runRecords), 20000 * minShare);
        }
        // The stretches' totals are what the check counts: it does not judge
        // their records again.
        EXPECT_NE(CheckInPieces(bytes, 65536, true).protocol, whole.protocol);
        EXPECT_EQ(CheckWhole(bytes, true).protocol, whole.protocol);
    }
}

// With a dialog, the progress is shown and the cancel button asked after
// every 10000 records, so a stretch ends there; the user may stop the check at
// that point as before.
TEST(SoundStretch, TheDialogShowsTheSameProgress) {
    const std::string bytes = MadeFile(25000, false, 3);
    for (const int cancelAt : {0, 2}) {
        SCOPED_TRACE(cancelAt);
        ScriptedServices lineByLine(true);
        ScriptedServices byRuns(true);
        for (int i = 0; i < cancelAt; ++i) {
            lineByLine.QueueCancelPresses(0);
            byRuns.QueueCancelPresses(0);
        }
        if (cancelAt > 0) {
            lineByLine.QueueCancelPresses(1);
            byRuns.QueueCancelPresses(1);
        }
        const Outcome expected = CheckWhole(bytes, false, lineByLine);
        const Outcome got = CheckWhole(bytes, true, byRuns);
        EXPECT_EQ(got.result, expected.result);
        EXPECT_EQ(got.protocol, expected.protocol);
        EXPECT_EQ(byRuns.calls, lineByLine.calls);
        EXPECT_EQ(byRuns.resultTexts, lineByLine.resultTexts);
        // Shown at 0, 10000 and 20000 records; stopped at the third.
        EXPECT_EQ(lineByLine.resultTexts.size(), cancelAt > 0 ? 2u : 3u);
        EXPECT_EQ(expected.result, cancelAt > 0 ? 1223 : 0);
    }
}

// Damage of every kind a file meets, at random places: bytes changed to
// line ends, tags, digits or anything, bytes lost or added, lines lost or
// doubled. Each damaged file is checked whole and in pieces of three sizes.
TEST(SoundStretch, DamagedFilesGiveTheSameProtocolAndFaultsInPieces) {
    const std::string clean = MadeFile(1500, false, 11);
    const std::string crOnly = MadeFile(1500, true, 12);
    std::mt19937 random(2024);
    const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    static const std::string kBytes = std::string("\r\n\x1A" "0159 :ABZTEVKSKZ\xA0\x09", 20);

    // Lines after the trailer: the last record, in a stretch now, gives the
    // date of the last transaction.
    const std::string afterTrailer = clean + "TE:NADBYTECNY RADEK\r\n" + std::string(100, '0') + "\r\n";
    const Outcome extra = CheckLineByLine(afterTrailer);
    ASSERT_EQ(extra.faults.size(), 1u);
    for (const std::size_t piece : {65536u, 4093u}) {
        const Outcome inPieces = CheckInPieces(afterTrailer, piece);
        EXPECT_EQ(inPieces.protocol, extra.protocol);
        EXPECT_EQ(inPieces.lastDate, extra.lastDate);
    }

    int faulty = 0;
    for (int caseIndex = 0; caseIndex < 300; ++caseIndex) {
        std::string bytes = caseIndex % 3 == 2 ? crOnly : clean;
        const int damages = 1 + static_cast<int>(below(4));
        for (int d = 0; d < damages; ++d) {
            // Past the header, where the stretches are.
            const std::size_t at = 100 + below(bytes.size() - 200);
            switch (below(6)) {
                case 0: bytes[at] = kBytes[below(kBytes.size())]; break;
                case 1: bytes[at] = static_cast<char>(below(256)); break;
                case 2: bytes.erase(at, 1); break;
                case 3: bytes.insert(at, 1, kBytes[below(kBytes.size())]); break;
                case 4: {  // a line lost
                    const std::size_t start = bytes.find('\r', at) + 1;
                    const std::size_t stop = bytes.find('\r', start);
                    if (stop != std::string::npos) bytes.erase(start, stop - start + 1);
                    break;
                }
                default: {  // a line doubled
                    const std::size_t start = bytes.find('\r', at) + 1;
                    const std::size_t stop = bytes.find('\r', start);
                    if (stop != std::string::npos) bytes.insert(start, bytes.substr(start, stop - start + 1));
                    break;
                }
            }
        }
        const Outcome whole = CheckLineByLine(bytes);
        faulty += !whole.faults.empty();
        // In one piece (0), the check judges the stretches itself, with
        // each kernel level.
        for (const KernelLevel level : AvailableKernelLevels()) {
            const ScopedKernelLevel scoped(level);
            for (const std::size_t piece : {0u, 65536u, 4093u, 331u}) {
                if (piece != 0 && level != BestKernelLevel()) continue;
                const Outcome pieces = piece == 0 ? CheckWhole(bytes, true) : CheckInPieces(bytes, piece);
                const std::string where = "case " + std::to_string(caseIndex) + ", pieces of " + std::to_string(piece) +
                                          ", " + ScopedKernelLevel::LevelName(level);
                ASSERT_EQ(pieces.protocol, whole.protocol) << where;
                ASSERT_EQ(pieces.faults, whole.faults) << where;
                ASSERT_EQ(pieces.lastDate, whole.lastDate) << where;
                ASSERT_EQ(pieces.result, whole.result) << where;
            }
        }
    }
    // Most of the damage is found: the cases test faults next to stretches.
    EXPECT_GT(faulty, 250);
}

// The text and symbol lines of every length a record may have, alone and
// together, some a byte too long or too short or out of order: a record's
// lines are judged from a 64-byte view of them where they fit, line by line
// where they do not, and each way must agree with the rules on every line.
// Each kernel level finds the same stretches, and the check with each gives
// the protocol and faults of the line-by-line check.
TEST(SoundStretch, RecordLinesOfEveryLengthOnEveryKernelLevel) {
    std::mt19937 random(77);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::string kText = std::string("ABCXYZ abc 0189 /.,-") + "\x81\xA0\xAD\xFD";
    for (const bool crOnly : {false, true}) {
        const std::string eol = crOnly ? "\r" : "\r\n";
        const std::string made = MadeFile(400, crOnly, 21);
        // The generated file's header, company line, records and trailer,
        // with new text and symbol lines after every record.
        std::string bytes;
        std::size_t at = 0;
        while (at < made.size()) {
            const std::size_t cr = made.find('\r', at);
            std::size_t next = cr + 1 + (cr + 1 < made.size() && made[cr + 1] == '\n');
            const std::string line = made.substr(at, cr - at);
            at = next;
            if (line.rfind("TE:", 0) == 0 || line.rfind("VK:", 0) == 0 || line.rfind("VS:", 0) == 0 ||
                line.rfind("SS:", 0) == 0) {
                continue;
            }
            bytes += line + eol;
            if (line.rfind("BZ:", 0) != 0) continue;
            // Mostly sound lengths, sometimes one out of the bounds.
            const bool fault = below(8) == 0;
            const int textLength = fault && below(2) ? 17 + below(4) : 1 + below(17);
            std::string text = "TE:";
            for (int i = 0; i < textLength; ++i) text += kText[static_cast<std::size_t>(below(static_cast<int>(kText.size())))];
            bytes += text + eol;
            const char* const kTags[] = {"VK:", "VS:", "SS:"};
            for (int symbolNumber = 0; symbolNumber < 3; ++symbolNumber) {
                if (below(3) == 0) continue;
                const int digits = fault && below(3) == 0 ? below(13) : 1 + below(10);
                std::string symbol = kTags[symbolNumber];
                for (int i = 0; i < digits; ++i) symbol += static_cast<char>('0' + below(10));
                bytes += symbol + eol;
                // A symbol line again, out of order.
                if (fault && below(4) == 0) bytes += symbol + eol;
            }
        }
        SCOPED_TRACE(crOnly ? "CR" : "CR LF");
        const Outcome lineByLine = CheckLineByLine(bytes);
        EXPECT_FALSE(lineByLine.faults.empty());

        // The stretches each level finds, whole and from every line start.
        const SoundRecordContext header;
        std::vector<std::vector<SoundStretch>> found;
        for (const KernelLevel level : AvailableKernelLevels()) {
            const ScopedKernelLevel scoped(level);
            SCOPED_TRACE(ScopedKernelLevel::LevelName(level));
            found.emplace_back();
            FindSoundStretches(bytes.data(), bytes.size(), header, found.back());
            EXPECT_FALSE(found.back().empty());
            const Outcome stretches = CheckWhole(bytes, true);
            EXPECT_EQ(stretches.protocol, lineByLine.protocol);
            EXPECT_EQ(stretches.faults, lineByLine.faults);
            EXPECT_EQ(stretches.lastDate, lineByLine.lastDate);
        }
        for (std::size_t i = 1; i < found.size(); ++i) {
            ASSERT_EQ(found[i].size(), found[0].size());
            for (std::size_t j = 0; j < found[0].size(); ++j) {
                const SoundStretch& a = found[0][j];
                const SoundStretch& b = found[i][j];
                EXPECT_EQ(std::tie(a.at, a.endIndex, a.lastAt, a.lines, a.records),
                          std::tie(b.at, b.endIndex, b.lastAt, b.lines, b.records));
                EXPECT_TRUE(a.all == b.all && a.rows == b.rows);
            }
        }
    }
}

// Where the data ends decides where a stretch ends: a record is taken only
// when the line after it is there whole, to tell that it is no symbol line
// of the record. Cut after every byte, and with room for fewer records than
// a batch, each level must end the stretch where the scalar level does, with
// the same records, lines and sums.
TEST(SoundStretch, EveryLevelEndsAStretchWhereTheDataEndsAsTheScalarLevelDoes) {
    const SoundRecordContext header;
    for (const bool crOnly : {false, true}) {
        const std::string file = MadeFile(60, crOnly, 9);
        const std::size_t first = file.find("BZ:");
        ASSERT_NE(first, std::string::npos);
        std::uint32_t mostRecords = 0;
        for (std::size_t n = first + 1; n <= file.size(); ++n) {
            // Exactly n bytes, so that a sanitizer sees a read past them.
            const std::vector<char> data(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            for (const std::uint32_t maxRecords : {std::numeric_limits<std::uint32_t>::max(), 5u, 13u}) {
                SoundStretch scalar;
                {
                    const ScopedKernelLevel scoped(KernelLevel::Scalar);
                    JudgeSoundStretchAt(data.data(), n, first, header, maxRecords, scalar);
                }
                mostRecords = std::max(mostRecords, scalar.records);
                for (const KernelLevel level : AvailableKernelLevels()) {
                    const ScopedKernelLevel scoped(level);
                    SoundStretch stretch;
                    JudgeSoundStretchAt(data.data(), n, first, header, maxRecords, stretch);
                    ASSERT_EQ(std::tie(stretch.endIndex, stretch.lastAt, stretch.lines, stretch.records),
                              std::tie(scalar.endIndex, scalar.lastAt, scalar.lines, scalar.records))
                        << ScopedKernelLevel::LevelName(level) << (crOnly ? ", CR" : ", CR LF") << ", " << n
                        << " bytes, at most " << maxRecords << " records";
                    ASSERT_TRUE(stretch.all == scalar.all && stretch.rows == scalar.rows);
                }
            }
        }
        // The cuts took in every record but the last: the trailer after it is
        // shorter than a read limit, so the stretch cannot tell it whole.
        EXPECT_EQ(mostRecords, 59u);
    }
}

// A stretch's sums are added without the saturating test for thousands of
// records at a time: its totals must still be those of adding its records
// one by one, with sums past the 64-bit range held at the largest value.
TEST(SoundStretch, TotalsOfALongStretchAreThoseOfItsRecordsAddedOneByOne) {
    std::string bytes = MadeFile(40000, false, 5);
    for (std::size_t at = bytes.find("\nBZ:"); at != std::string::npos; at = bytes.find("\nBZ:", at + 1)) {
        bytes.replace(at + 1 + record::kAmount, 15, "999999999999999");
    }
    const std::size_t first = bytes.find("\nBZ:") + 1;
    const SoundRecordContext header;
    for (const KernelLevel level : AvailableKernelLevels()) {
        const ScopedKernelLevel scoped(level);
        SCOPED_TRACE(ScopedKernelLevel::LevelName(level));
        SoundStretch stretch;
        JudgeSoundStretchAt(bytes.data(), bytes.size(), first, header, std::numeric_limits<std::uint32_t>::max(),
                            stretch);
        ASSERT_GT(stretch.records, 30000u);

        RecapTotals all;
        std::array<RecapTotals, kRecapRowCount> rows{};
        std::uint32_t records = 0;
        for (std::size_t at = first; at < stretch.endIndex; at = bytes.find("\nBZ:", at) + 1) {
            SoundRecord sound;
            ASSERT_TRUE(JudgeSoundTransaction(bytes.data() + at, header, sound));
            all.Add(sound.type, sound.amount);
            rows[static_cast<std::size_t>(sound.row)].Add(sound.type, sound.amount);
            ++records;
        }
        EXPECT_EQ(records, stretch.records);
        EXPECT_TRUE(stretch.all == all);
        EXPECT_TRUE(stretch.rows == rows);
        // The file is made so that both kinds of sum are reached: one held at
        // the largest value, one below it.
        EXPECT_EQ(all.llSum11, std::numeric_limits<std::int64_t>::max());
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const RecapTotals& row) {
            return row.llSum11 > 0 && row.llSum11 < std::numeric_limits<std::int64_t>::max();
        }));
    }
}

}  // namespace
}  // namespace lorvik::test
