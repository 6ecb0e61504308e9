// The letters of the code pages a data file is wrongly saved in instead of
// CP852 (Windows-1250, ISO-8859-2, UTF-8), each mapped to the CP852 letter
// the format allows. Only the allowed letters are mapped: a byte or
// character without one stays what it is (0 in the tables), as no CP852
// letter the rules accept would stand for it.
#pragma once

#include <array>
#include <cstdint>

#include "base/CharTables.h"
#include "base/Cp1250.h"

namespace lorvik::codepage {

namespace detail {

// The letters above 0x7F that the format allows, by the character classes.
inline constexpr std::size_t kLetterCount = [] {
    std::size_t count = 0;
    for (int b = 0x80; b < 0x100; ++b) count += kCharClass[b] == kClassAllowed ? 1 : 0;
    return count;
}();

constexpr std::array<std::uint8_t, kLetterCount> MakeLetters() {
    std::array<std::uint8_t, kLetterCount> letters{};
    std::size_t i = 0;
    for (int b = 0x80; b < 0x100; ++b) {
        if (kCharClass[b] == kClassAllowed) letters[i++] = static_cast<std::uint8_t>(b);
    }
    return letters;
}

inline constexpr std::array<std::uint8_t, kLetterCount> kLetters = MakeLetters();

constexpr std::array<std::uint8_t, 256> MakeWindows1250ToCp852() {
    std::array<std::uint8_t, 256> table{};
    for (std::uint8_t letter : kLetters) table[kCp852ToCp1250[letter]] = letter;
    return table;
}

}  // namespace detail

// A Windows-1250 byte -> the allowed CP852 letter, or 0.
inline constexpr std::array<std::uint8_t, 256> kWindows1250ToCp852 = detail::MakeWindows1250ToCp852();

namespace detail {

// ISO-8859-2 differs from Windows-1250 only in 0xA0..0xBF (0xC0..0xFF are
// the same letters); there each ISO byte's Windows-1250 byte, 0 where
// Windows-1250 has no such character.
// clang-format off
inline constexpr std::array<std::uint8_t, 32> kIsoA0ToWindows1250 = {
    0xA0, 0xA5, 0xA2, 0xA3, 0xA4, 0xBC, 0x8C, 0xA7, 0xA8, 0x8A, 0xAA, 0x8D, 0x8F, 0xAD, 0x8E, 0xAF,
    0xB0, 0xB9, 0xB2, 0xB3, 0xB4, 0xBE, 0x9C, 0xA1, 0xB8, 0x9A, 0xBA, 0x9D, 0x9F, 0xBD, 0x9E, 0xBF,
};
// clang-format on

constexpr std::array<std::uint8_t, 256> MakeIso88592ToCp852() {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0xA0; b < 0xC0; ++b) table[b] = kWindows1250ToCp852[kIsoA0ToWindows1250[b - 0xA0]];
    for (int b = 0xC0; b < 0x100; ++b) table[b] = kWindows1250ToCp852[b];
    return table;
}

struct LetterOfCode {
    char32_t code;
    std::uint8_t letter;
};

constexpr std::array<LetterOfCode, kLetterCount> MakeUnicodeLetters() {
    std::array<LetterOfCode, kLetterCount> letters{};
    for (std::size_t i = 0; i < kLetterCount; ++i) {
        const std::uint8_t letter = kLetters[i];
        letters[i] = {kCp1250UpperHalf[kCp852ToCp1250[letter] - 0x80], letter};
    }
    return letters;
}

inline constexpr auto kUnicodeLetters = MakeUnicodeLetters();

}  // namespace detail

// An ISO-8859-2 byte -> the allowed CP852 letter, or 0.
inline constexpr std::array<std::uint8_t, 256> kIso88592ToCp852 = detail::MakeIso88592ToCp852();

// A Unicode character -> the allowed CP852 letter, or 0.
constexpr std::uint8_t Cp852LetterOf(char32_t code) {
    for (const detail::LetterOfCode& entry : detail::kUnicodeLetters) {
        if (entry.code == code) return entry.letter;
    }
    return 0;
}

// The checks a reader can do by eye: Windows-1250 š (0x9A) and ISO-8859-2 š
// (0xB9) are CP852 š (0xE7); U+0159 (ř) is CP852 0xFD.
static_assert(kWindows1250ToCp852[0x9A] == 0xE7 && kIso88592ToCp852[0xB9] == 0xE7);
static_assert(detail::kLetterCount == 45);
static_assert(Cp852LetterOf(U'\u0159') == 0xFD && Cp852LetterOf(U'a') == 0);

// How many bytes a UTF-8 sequence with this lead byte has in all; 0 for a
// byte that leads none (a continuation byte, 0xC0, 0xC1, above 0xF4).
constexpr int Utf8SequenceLength(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

constexpr bool IsUtf8Continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace lorvik::codepage
