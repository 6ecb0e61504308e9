/*
 * Pins down the rules by which volumes are named and their end is found, on plain strings without
 * touching a file. A first volume's name is judged by its form, the next path is derived from the
 * current one, and the last 50 bytes of the data tell whether the trailer has been reached.
 */
#include "input/VolumeNames.h"

#include <gtest/gtest.h>

#include <string>

namespace lorvik {
namespace {

struct NameCase {
    const char* name;
    bool matches;
};

class NameConventionTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameConventionTest, JudgesTheFirstVolumesName) {
    EXPECT_EQ(MatchesNameConvention(GetParam().name), GetParam().matches) << GetParam().name;
}

// What matches has 12 characters, with digits at offsets 0 to 7 and at 9 and 10. The X at offset 7
// or 10 therefore fails, as do names of 11 and 13 characters.
INSTANTIATE_TEST_SUITE_P(Names, NameConventionTest,
                         ::testing::Values(NameCase{"12345678.01A", true}, NameCase{"12345678.01a", true},
                                           NameCase{"12345678X01A", true},  // point and letter are not tested
                                           NameCase{"1234567X.01A", false}, NameCase{"12345678.0XA", false},
                                           NameCase{"12345678.1A", false}, NameCase{"12345678.01AB", false},
                                           NameCase{"", false}));

TEST(NextVolumePathTest, AdvancesTheLastCharacterAndUpperCasesIt) {
    EXPECT_EQ(NextVolumePath("/media/x.1/12345678.01A"), "/media/x.1/12345678.01B");
    EXPECT_EQ(NextVolumePath("12345678.01B"), "12345678.01C");
    EXPECT_EQ(NextVolumePath("12345678.01a"), "12345678.01B");
    // The character code is simply raised by one, so Z does not wrap round to A.
    EXPECT_EQ(NextVolumePath("12345678.01Z"), "12345678.01[");
}

TEST(BaseNameTest, TakesTheLastComponent) {
    EXPECT_EQ(BaseName("/a.1/b2/12345678.01A"), "12345678.01A");
    EXPECT_EQ(BaseName("12345678.01A"), "12345678.01A");
}

// The last 50 bytes of joined data: the end of the line before the trailer,
// then the trailer record and its line end.
const std::string kTrailer = "KZ:00000010000000000001000000000000000000000000";

TEST(EndsWithTrailerTest, TableOfEndings) {
    // The endings below are built on this length: one byte, 47 of trailer and CR LF make 50.
    ASSERT_EQ(kTrailer.size(), 47u);
    struct Case {
        std::string last50;
        bool complete;
        const char* what;
    };
    // All but the 49-byte entry are exactly 50 bytes long, so their results rest on contents
    // alone. The NUL is made with std::string(1, '\0') because a literal would be cut off at it.
    const Case cases[] = {
        {"\n" + kTrailer + "\r\n", true, "CR LF line ends"},
        {"X\r" + kTrailer + "\r", true, "CR line ends"},
        {"X\n" + kTrailer + "\r", true, "LF before the trailer, CR after it"},
        {std::string(1, 'X') + "\n" + kTrailer + "\n", false, "LF line ends"},
        {"\r" + kTrailer + "\r\x1A", false, "end-of-file byte after the trailer"},
        {"\r" + kTrailer + "\r\r", false, "empty line after the trailer"},
        {"X\r" + kTrailer.substr(0, 45) + "\r\r\n", false, "trailer one character short"},
        {std::string(49, 'X'), false, "shorter than 50 bytes"},
        {std::string(1, '\0') + "\n" + kTrailer + "\r", false, "NUL before the line end stops the search"},
        {std::string(50, 'X'), false, "no trailer at all"},
    };
    for (const Case& c : cases) EXPECT_EQ(EndsWithTrailer(c.last50), c.complete) << c.what;
}

}  // namespace
}  // namespace lorvik
