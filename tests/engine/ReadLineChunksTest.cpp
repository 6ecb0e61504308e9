// The line reader over data that arrives in pieces, as the joined file does
// through its read window: lines, line ends and cut lines that straddle the
// border between two pieces must read exactly as over one piece. The lines
// are compared with a plain model of the reader on random data with random
// limits; each piece lies in a heap block of its own size, so that the
// sanitizer build sees any read past a piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/CheckerAccess.h"

namespace lorvik {
namespace {

class PiecesSource : public DataSource {
public:
    PiecesSource(const std::string& bytes, const std::vector<std::size_t>& sizes) {
        std::size_t pos = 0;
        for (std::size_t i = 0; pos < bytes.size(); ++i) {
            const std::size_t n = std::min(sizes[i % sizes.size()], bytes.size() - pos);
            auto piece = std::make_unique<char[]>(n);
            std::copy_n(bytes.data() + pos, n, piece.get());
            m_pieces.push_back({std::move(piece), n});
            pos += n;
        }
    }
    std::string_view NextChunk() override {
        if (m_next == m_pieces.size()) return {};
        const Piece& piece = m_pieces[m_next++];
        return {piece.data.get(), piece.size};
    }

private:
    struct Piece {
        std::unique_ptr<char[]> data;
        std::size_t size;
    };
    std::vector<Piece> m_pieces;
    std::size_t m_next = 0;
};

// The reader as the format describes it, over the whole data at once.
struct ModelReader {
    std::string data;
    std::size_t pos = 0;
    std::int64_t lineNumber = 0;

    std::string Read(int limit) {
        if (limit == 0 || pos == data.size()) return {};
        const std::size_t cr = data.find('\r', pos);
        const std::size_t n = (cr == std::string::npos) ? data.size() - pos : cr - pos + 1;
        std::string line = data.substr(pos, std::min<std::size_t>(n, static_cast<std::size_t>(limit)));
        pos += n;
        if (pos < data.size() && data[pos] == '\n') ++pos;
        ++lineNumber;
        return line;
    }
};

void ExpectSameAsModel(const std::string& data, const std::vector<std::size_t>& pieces, const std::vector<int>& limits) {
    CDataChecker checker;
    DataCheckerTestAccess::SetSource(checker, std::make_unique<PiecesSource>(data, pieces));
    ModelReader model{data};
    for (std::size_t i = 0; i < limits.size(); ++i) {
        const std::string expected = model.Read(limits[i]);
        checker.ReadLine(limits[i]);
        ASSERT_EQ(DataCheckerTestAccess::Line(checker), expected) << "read " << i + 1 << ", limit " << limits[i];
        ASSERT_EQ(DataCheckerTestAccess::LineNumber(checker), model.lineNumber) << "read " << i + 1;
        ASSERT_EQ(DataCheckerTestAccess::ReadPos(checker), static_cast<std::int64_t>(model.pos)) << "read " << i + 1;
    }
}

TEST(ReadLineChunks, RecordLinesReadAlikeWhereverThePiecesEnd) {
    const std::string record = "BZ:110000000000123452501150000450000000000162401800000000130308\r\n";
    const std::string data = "UZ:header\r\nNP:name\r\n" + record + "TE:TEXT\r\n" + "VK:123\r" + record + "KZ:x";
    const std::vector<int> limits = {44, 24, 64, 21, 64, 64, 21, 64, 64, 64};
    for (std::size_t piece : {1, 2, 3, 15, 16, 17, 31, 63, 64, 65, 66, 200}) {
        SCOPED_TRACE(::testing::Message() << "pieces of " << piece);
        ExpectSameAsModel(data, {piece}, limits);
    }
}

TEST(ReadLineChunks, RandomDataAndLimitsMatchTheModel) {
    std::mt19937 random(11);
    // Mostly text, with many CRs and LFs, so that line ends, empty lines,
    // long lines and CR LF pairs fall on every side of a border.
    const char alphabet[] = "\r\r\n\nAB0123456789:";
    for (int round = 0; round < 300; ++round) {
        std::string data(random() % 400, '\0');
        for (char& c : data) c = alphabet[random() % (sizeof alphabet - 1)];
        std::vector<std::size_t> pieces(1 + random() % 4);
        for (std::size_t& n : pieces) n = 1 + random() % 40;
        std::vector<int> limits(data.size() + 2);
        for (int& n : limits) n = static_cast<int>(random() % 70);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        ExpectSameAsModel(data, pieces, limits);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace lorvik
