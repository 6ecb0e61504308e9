// The two character tables of the data: the CP852 to Windows-1250
// conversion against the system's own code-page conversion, and the
// character classes against the lists of digits, allowed characters, line
// ends and the 45 CP852 letters.
#include <iconv.h>

#include <array>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/CharTables.h"

namespace lorvik {
namespace {

// One CP852 byte converted to Windows-1250 by iconv; none when the character
// has no Windows-1250 byte.
std::optional<unsigned char> IconvCp852ToCp1250(unsigned char byte) {
    iconv_t cd = iconv_open("CP1250", "CP852");
    if (cd == reinterpret_cast<iconv_t>(-1)) ADD_FAILURE() << "iconv cannot convert CP852 to CP1250";
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inNumber = 1;
    std::size_t outNumber = sizeof out;
    const std::size_t rc = iconv(cd, &inPtr, &inNumber, &outPtr, &outNumber);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1) || outPtr - out != 1) return std::nullopt;
    return static_cast<unsigned char>(out[0]);
}

// The box-drawing and block characters of CP852 and the look-alikes that
// stand for them in Windows-1250.
const std::array<std::pair<unsigned char, unsigned char>, 29> kBoxDrawing = {{
    {0xB0, 0x2D}, {0xB1, 0x2D}, {0xB2, 0x2D}, {0xB3, 0x2D}, {0xB4, 0x2B}, {0xB9, 0xA6}, {0xBA, 0xA6},
    {0xBB, 0xAC}, {0xBC, 0x2D}, {0xBF, 0xAC}, {0xC0, 0x4C}, {0xC1, 0x2B}, {0xC2, 0x54}, {0xC3, 0x2B},
    {0xC4, 0xA6}, {0xC5, 0x2B}, {0xC8, 0x4C}, {0xC9, 0x2D}, {0xCA, 0xA6}, {0xCB, 0x54}, {0xCC, 0xA6},
    {0xCD, 0x3D}, {0xCE, 0x2B}, {0xD9, 0x2D}, {0xDA, 0x2D}, {0xDB, 0x2D}, {0xDC, 0x2D}, {0xDF, 0x2D},
    {0xFE, 0xA6},
}};

TEST(Cp852ToCp1250, EveryCharacterOfBothCodePagesAsTheSystemConvertsIt) {
    std::set<int> box;
    for (const auto& [cp852, lookAlike] : kBoxDrawing) box.insert(cp852);
    for (int b = 0; b < 256; ++b) {
        if (box.count(b)) continue;
        const auto expected = IconvCp852ToCp1250(static_cast<unsigned char>(b));
        ASSERT_TRUE(expected.has_value()) << "byte " << b << " has no Windows-1250 character";
        EXPECT_EQ(kCp852ToCp1250[b], *expected) << "byte " << b;
    }
    EXPECT_EQ(kCp852ToCp1250[0xFD], 0xF8);  // small r with caron
    EXPECT_EQ(kCp852ToCp1250[0xFF], 0xA0);  // no-break space
}

TEST(Cp852ToCp1250, BoxDrawingCharactersBecomeLookAlikes) {
    for (const auto& [cp852, lookAlike] : kBoxDrawing) {
        EXPECT_FALSE(IconvCp852ToCp1250(cp852).has_value()) << "byte " << int{cp852} << " is not box drawing";
        EXPECT_EQ(kCp852ToCp1250[cp852], lookAlike) << "byte " << int{cp852};
    }
}

TEST(CharClass, DigitsAllowedCharactersLineEndsAndTheRest) {
    const std::set<int> letters = {0x81, 0x82, 0x84, 0x85, 0x8E, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
                                   0x99, 0x9A, 0x9B, 0x9C, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3, 0xA6, 0xA7, 0xAC,
                                   0xAD, 0xB5, 0xB7, 0xD2, 0xD4, 0xD5, 0xD6, 0xD8, 0xDE, 0xE0, 0xE2, 0xE5,
                                   0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEC, 0xED, 0xFC, 0xFD};
    ASSERT_EQ(letters.size(), 45u);
    for (int b = 0; b < 256; ++b) {
        std::uint8_t expected = kClassNotAllowed;
        if (b >= 0x30 && b <= 0x39) expected = kClassDigit;
        else if ((b >= 0x20 && b <= 0x2F) || (b >= 0x3A && b <= 0x7E) || letters.count(b)) expected = kClassAllowed;
        else if (b == 0x0A || b == 0x0D || b == 0x1A) expected = kClassLineEnd;
        EXPECT_EQ(int{kCharClass[b]}, int{expected}) << "byte " << b;
    }
    // The bit tests the checks rely on.
    EXPECT_EQ(kClassDigit, 2);
    EXPECT_EQ(kClassAllowed, 4);
    EXPECT_EQ(kClassLineEnd, 1);
    EXPECT_TRUE(IsDigitByte('7') && IsTextByte('7'));
    EXPECT_TRUE(!IsDigitByte(' ') && IsTextByte(' '));
    EXPECT_TRUE(!IsTextByte('\r') && !IsTextByte('\n') && !IsTextByte(0x1A) && !IsTextByte(0x7F));
    EXPECT_TRUE(IsTextByte(0xAD) && !IsTextByte(0x87) && !IsTextByte(0xC4));
}

}  // namespace
}  // namespace lorvik
