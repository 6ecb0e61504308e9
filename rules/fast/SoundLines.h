// The usual text and symbol lines, judged in one test each where the run
// loop reads them: a line that passes has nothing any rule would report. Any
// other goes to the text-line or symbol-line rule, which names its fault.
// Held to rules::CheckTextLine and rules::CheckSymbolLine by
// tests/rules/TextAndSymbolRulesTest.cpp.
//
// The symbol of a line: 0 "VK:", 1 "VS:", 2 "SS:", kSymbolCount for any
// other line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/ByteScans.h"
#include "base/PaddedView.h"
#include "rules/RecordLayout.h"

namespace lorvik {

namespace detail {

constexpr std::uint32_t TagWord(std::string_view tag) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(tag[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tag[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(tag[2])) << 16;
}

inline constexpr std::array<std::uint32_t, kSymbolCount + 1> kSymbolTagWords = {TagWord("VK:"), TagWord("VS:"),
                                                                                TagWord("SS:"), 0xFFFFFFFFu};

// The symbol of a tag by the low halves of its first two bytes ("VK:"
// 0x6B, "VS:" 0x63, "SS:" 0x33), then confirmed on all three bytes: a
// lookup, since which symbol lines a record has follows no pattern.
constexpr unsigned TagKey(std::uint32_t word) { return (word & 0x0Fu) << 4 | (word >> 8 & 0x0Fu); }

inline constexpr std::array<std::uint8_t, 256> kSymbolOfKey = [] {
    std::array<std::uint8_t, 256> table{};
    table.fill(kSymbolCount);
    for (int i = 0; i < kSymbolCount; ++i) {
        table[TagKey(kSymbolTagWords[static_cast<std::size_t>(i)])] = static_cast<std::uint8_t>(i);
    }
    return table;
}();

}  // namespace detail

// The symbol whose tag begins the line, or kSymbolCount.
inline int SymbolOfTag(PaddedView line) {
    const char* p = line.data();
    const std::size_t n = line.size();
    std::uint32_t word = 0;
    std::memcpy(&word, p, sizeof word);
    word = n >= 3 ? word & 0xFFFFFFu : 0u;
    const int symbol = detail::kSymbolOfKey[detail::TagKey(word)];
    return symbol | static_cast<int>(word != detail::kSymbolTagWords[static_cast<std::size_t>(symbol)]) * kSymbolCount;
}

// A symbol line its tag picked is sound with 1 to 10 digits after the tag
// and its CR. nonDigits: the bits of its first 16 bytes that are not digits,
// by the byte scan of the level in use (scan::NonDigitBits).
inline bool IsSoundSymbolLineBy(PaddedView line, std::uint64_t nonDigits) {
    const char* p = line.data();
    const std::size_t n = line.size();
    if (n < 5 || n > static_cast<std::size_t>(kSymbolLineLimit) || p[n - 1] != '\r') return false;
    return (nonDigits & scan::Columns(3, static_cast<int>(n) - 1)) == 0;
}

// A text line read with its limit of 21 bytes is sound with its tag, 1 to
// 17 allowed characters and its CR. nonPlain: the bits of its first 32 bytes
// that are not printable ASCII (scan::NonPlainTextBits), which the character
// table then decides.
inline bool IsSoundTextLineBy(PaddedView line, std::uint64_t nonPlain) {
    const char* p = line.data();
    const std::size_t n = line.size();
    if (n < 5 || n > static_cast<std::size_t>(kTextLineLimit) || p[n - 1] != '\r' || !SameBytes<3>(p, "TE:"))
        return false;
    return scan::detail::RefusedAmong(p, nonPlain & scan::Columns(3, static_cast<int>(n) - 1)) == 0;
}

// The same with the build's byte scans, for a line at a time.
inline bool IsSoundSymbolLine(PaddedView line) { return IsSoundSymbolLineBy(line, scan::NonDigitBits(line.data(), 1)); }
inline bool IsSoundTextLine(PaddedView line) { return IsSoundTextLineBy(line, scan::NonPlainTextBits(line.data(), 2)); }

}  // namespace lorvik
