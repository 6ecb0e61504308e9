// Any bytes whatever give a protocol: random data, random lines built from
// the pieces of the format, damaged and truncated sound files. Seeds are
// fixed so that a failure can be repeated.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/DataChecker.h"
#include "support/DataFile.h"
#include "support/ScriptedServices.h"

namespace lorvik::test {
namespace {

// Runs the data and checks what every run must give: an ordinary end, a
// protocol of one of the two data forms, at most seven entries.
void ExpectProtocol(const std::string& data, UiServices& ui) {
    const FixedDateClock clock(kToday);
    CDataChecker checker(clock);
    int result = -1;
    ASSERT_NO_THROW(result = CodeOf(checker.RunOnData(data, "12345678.01A", ByteSum(data), ui)));
    EXPECT_EQ(result, 0);
    EXPECT_LE(checker.Errors().size(), 7u);
    std::string protocol;
    ASSERT_NO_THROW(protocol = checker.GetProtocol());
    EXPECT_EQ(protocol.rfind("Verze kontr. programu:    ", 0), 0u);
    const bool errorForm = protocol.find("Opravte si prvn\xED chybu") != std::string::npos;
    EXPECT_EQ(errorForm, !checker.Errors().empty());
    EXPECT_EQ(protocol.substr(protocol.size() - 2), "\r\n");
}

void ExpectProtocol(const std::string& data) {
    ScriptedServices ui;
    ExpectProtocol(data, ui);
}

const std::string kSoundFile = JoinLines({kHeader, kCompany, kRecord, kText, "VK:1", "VS:2", "SS:3", kRecord,
                                          "TE:X", TrailerFor(2, 2 * 12345, 0, 0)});

TEST(BadInput, RandomBytes) {
    std::mt19937 random(20250120);
    for (int i = 0; i < 400; ++i) {
        const std::size_t length = std::uniform_int_distribution<std::size_t>(0, i < 200 ? 64 : 3000)(random);
        std::string data(length, '\0');
        for (char& c : data) c = static_cast<char>(random() & 0xFF);
        SCOPED_TRACE(::testing::Message() << "case " << i << " of length " << length);
        ExpectProtocol(data);
    }
}

TEST(BadInput, RandomLinesOfTheFormatsPieces) {
    // Tags, line ends and runs of digits, letters and bad bytes in random
    // order, so that many lines reach deep into the rules.
    const std::string pieces[] = {"UZ:", "NP:", "BZ:", "TE:", "VK:", "VS:", "SS:", "KZ:", "\r\n", "\r", "\n",
                                  "\x1A", "11", "32", "0000450", "994404", "0000000", "9999999", "A", " ",
                                  "\xA7", "\xC4", "\x00", "\xFF", std::string(kRecord), std::string(kHeader),
                                  std::string(kTrailer)};
    std::mt19937 random(852);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    for (int i = 0; i < 400; ++i) {
        std::string data;
        const int count = std::uniform_int_distribution<int>(0, 60)(random);
        for (int k = 0; k < count; ++k) data += pieces[pick(random)];
        SCOPED_TRACE(::testing::Message() << "case " << i);
        ExpectProtocol(data);
    }
}

TEST(BadInput, EveryTruncationOfASoundFile) {
    for (std::size_t length = 0; length <= kSoundFile.size(); ++length) {
        SCOPED_TRACE(::testing::Message() << "first " << length << " bytes");
        ExpectProtocol(kSoundFile.substr(0, length));
    }
}

TEST(BadInput, SoundFileWithBytesChanged) {
    std::mt19937 random(1250);
    std::uniform_int_distribution<std::size_t> where(0, kSoundFile.size() - 1);
    for (int i = 0; i < 1000; ++i) {
        std::string data = kSoundFile;
        const int changes = 1 + i % 4;
        for (int k = 0; k < changes; ++k) data[where(random)] = static_cast<char>(random() & 0xFF);
        if (i % 5 == 0) data.erase(where(random) % data.size(), 1);
        SCOPED_TRACE(::testing::Message() << "case " << i);
        ExpectProtocol(data);
    }
}

TEST(BadInput, WithADialogAndNotices) {
    // Old file dates and last month's periods bring the notices and the
    // dialog's progress into play; the scripted answers are the first button.
    std::mt19937 random(44);
    for (int i = 0; i < 200; ++i) {
        std::string data = kSoundFile;
        data.replace(24, 6, i % 2 ? "241201" : "250101");
        data.replace(30, 4, i % 3 ? "2412" : "2501");
        data[std::uniform_int_distribution<std::size_t>(0, data.size() - 1)(random)] =
            static_cast<char>(random() & 0xFF);
        ScriptedServices ui(true);
        ui.BeginWaitCursor();
        SCOPED_TRACE(::testing::Message() << "case " << i);
        ExpectProtocol(data, ui);
        EXPECT_EQ(ui.WaitCursorCount(), 0);
    }
}

}  // namespace
}  // namespace lorvik::test
