// Windows-1250 text in the source code.
//
// Every text the program produces (messages, protocol, dialog texts) is a
// Windows-1250 byte string. The sources are UTF-8, so literals are converted
// at compile time: "Úvodní věta"_w1250 is a std::string_view of the
// Windows-1250 bytes. A character without a Windows-1250 byte is a compile
// error, not a silent "?".
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lorvik {

// Unicode code points of the Windows-1250 bytes 0x80..0xFF; 0 marks the five
// bytes that the code page leaves unassigned (0x81, 0x83, 0x88, 0x90, 0x98).
// clang-format off
inline constexpr std::array<char16_t, 128> kCp1250UpperHalf = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
// clang-format on

namespace detail {

template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    consteval Utf8Literal(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
    }
};

// Decodes one UTF-8 sequence at bytes[pos]; advances pos.
template <std::size_t N>
constexpr char32_t DecodeUtf8(const Utf8Literal<N>& text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text.bytes[pos++]);
    if (lead < 0x80) return lead;
    int follow = 0;
    char32_t cp = 0;
    // clang-format off
    if ((lead & 0xE0) == 0xC0) { follow = 1; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { follow = 2; cp = lead & 0x0F; }
    else throw "literal is not UTF-8 or lies outside the Basic Multilingual Plane";
    // clang-format on
    for (int i = 0; i < follow; ++i) {
        const auto next = static_cast<unsigned char>(text.bytes[pos++]);
        if ((next & 0xC0) != 0x80) throw "literal is not UTF-8";
        cp = (cp << 6) | (next & 0x3F);
    }
    return cp;
}

constexpr char EncodeCp1250(char32_t cp) {
    if (cp < 0x80) return static_cast<char>(cp);
    for (std::size_t i = 0; i < kCp1250UpperHalf.size(); ++i) {
        if (kCp1250UpperHalf[i] != 0 && kCp1250UpperHalf[i] == cp) {
            return static_cast<char>(0x80 + i);
        }
    }
    throw "character has no Windows-1250 byte";
}

template <Utf8Literal S>
constexpr std::size_t Cp1250Length() {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos + 1 < sizeof(S.bytes);) {
        DecodeUtf8(S, pos);
        ++count;
    }
    return count;
}

template <Utf8Literal S>
inline constexpr auto kCp1250Bytes = [] {
    std::array<char, Cp1250Length<S>() + 1> out{};
    std::size_t written = 0;
    for (std::size_t pos = 0; pos + 1 < sizeof(S.bytes);) {
        out[written++] = EncodeCp1250(DecodeUtf8(S, pos));
    }
    return out;
}();

}  // namespace detail

template <detail::Utf8Literal S>
constexpr std::string_view operator""_w1250() {
    return {detail::kCp1250Bytes<S>.data(), detail::kCp1250Bytes<S>.size() - 1};
}

}  // namespace lorvik
