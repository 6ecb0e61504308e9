#include "rules/Totals.h"

#include "base/Cp1250.h"

namespace lorvik {

namespace {

// Decimal digits of a non-negative value, grouped in threes by spaces.
std::string GroupedDigits(std::uint64_t value) {
    std::string digits = std::to_string(value);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

std::uint64_t Magnitude(std::int64_t value) {
    return value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
}

// A value held at the end of the 64-bit range stands for one beyond it; its
// figure would be wrong, so it shows as the program's "???" instead.
bool IsBeyondRange(std::int64_t value) {
    return value == std::numeric_limits<std::int64_t>::max() || value == std::numeric_limits<std::int64_t>::min();
}

// Spaces before the text, then its rightmost width characters.
std::string RightAligned(const std::string& text, std::size_t width) {
    if (text.size() >= width) return text.substr(text.size() - width);
    return std::string(width - text.size(), ' ') + text;
}

}  // namespace

RecapTotals& RecapTotals::operator+=(const RecapTotals& other) {
    llSum11 = SaturatingAdd(llSum11, other.llSum11);
    llSum32 = SaturatingAdd(llSum32, other.llSum32);
    nCount11 = SaturatingAdd(nCount11, other.nCount11);
    nCount32 = SaturatingAdd(nCount32, other.nCount32);
    return *this;
}

std::string FormatCount(std::int64_t countValue) {
    if (IsBeyondRange(countValue)) return RightAligned("???", 9);
    std::string text = GroupedDigits(Magnitude(countValue));
    if (countValue < 0) text.insert(0, 1, '-');
    return RightAligned(text, 9);
}

std::string FormatAmount(std::int64_t amount) {
    if (IsBeyondRange(amount)) return RightAligned("???", 23);
    const std::uint64_t magnitude = Magnitude(amount);
    const std::uint64_t cents = magnitude % 100;
    std::string text = GroupedDigits(magnitude / 100);
    if (amount < 0) text.insert(0, 1, '-');
    text += ',';
    text += static_cast<char>('0' + cents / 10);
    text += static_cast<char>('0' + cents % 10);
    text += " Kč"_w1250;
    return RightAligned(text, 23);
}

void AppendRecapRow(std::string& text, std::string_view label, const RecapTotals& totals) {
    std::string column(label.substr(0, 19));
    column.resize(19, ' ');
    text += column;
    text += FormatCount(totals.nCount11);
    text += "  ";
    text += FormatAmount(totals.llSum11);
    text += "  ";
    text += FormatCount(totals.nCount32);
    text += "  ";
    text += FormatAmount(totals.llSum32);
    text += "\r\n";
}

}  // namespace lorvik
