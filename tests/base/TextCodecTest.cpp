// The conversions between Windows-1250, UTF-8 and UTF-16 are the program's
// own (Windows has no iconv); here they are held to the C library's iconv,
// byte for byte, "?" for what has no place in the other code.
#include "base/TextCodec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <random>
#include <string>

namespace lorvik {
namespace {

// iconv's conversion with "?" for a sequence it cannot take, skipping its
// first byte and the continuation bytes after it.
std::string IconvConvert(const char* to, const char* from, const std::string& text) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv_open";
        return {};
    }
    std::string out;
    char* in = const_cast<char*>(text.data());
    std::size_t left = text.size();
    while (left > 0) {
        char buffer[256];
        char* outPtr = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t rc = iconv(cd, &in, &left, &outPtr, &room);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
        out += '?';
        std::size_t skip = 1;
        while (skip < left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
        in += skip;
        left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

TEST(TextCodecTest, EveryWindows1250ByteAsIconvConvertsIt) {
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(Cp1250ToUtf8(one), IconvConvert("UTF-8", "CP1250", one)) << "byte " << byte;
        const std::string utf8 = Cp1250ToUtf8(one);
        if (utf8 != "?") {
            EXPECT_EQ(Utf8ToCp1250(utf8), one) << "byte " << byte;
        }
    }
}

TEST(TextCodecTest, BrokenAndForeignUtf8AsIconvConvertsIt) {
    const std::string cases[] = {
        "\xC5\xA1koda",           // š
        "\xCE\xA9mega",           // Ω: no Windows-1250 byte
        "\xF0\x9F\x98\x80!",      // outside the Basic Multilingual Plane
        "\x80\x80x",              // continuation bytes without a lead
        "\xC3",                   // cut short at the end
        "\xE2\x82x",              // cut short inside
        "\xC0\x80",               // overlong
        "\xED\xA0\x80",           // a surrogate
        "\xF5\x80\x80\x80",       // beyond U+10FFFF
        "a\xFF\xFE" "b",
    };
    for (const std::string& text : cases) {
        EXPECT_EQ(Utf8ToCp1250(text), IconvConvert("CP1250", "UTF-8", text)) << text;
    }
    std::mt19937 random(1250);
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 12, '\0');
        for (char& c : text) c = static_cast<char>(random() % 3 == 0 ? random() % 128 : 0x80 + random() % 128);
        ASSERT_EQ(Utf8ToCp1250(text), IconvConvert("CP1250", "UTF-8", text)) << testing::PrintToString(text);
    }
}

TEST(TextCodecTest, Utf16RoundTripAndReplacement) {
    const std::string text = "P\xC5\x99\xC3\xADkaz \xCE\xA9 \xF0\x9F\x98\x80";
    const std::u16string wide = Utf8ToUtf16(text);
    EXPECT_EQ(wide, u"P\u0159\u00EDkaz \u03A9 \U0001F600");
    EXPECT_EQ(Utf16ToUtf8(wide), text);
    EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace lorvik
