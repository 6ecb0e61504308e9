#include "rules/Totals.h"

#include "base/Cp1250.h"

namespace lorvik {

namespace {

// The table's columns: the row's label, then count, sum, count, sum, with
// two spaces between them.
constexpr std::size_t kLabelWidth = 19;
constexpr std::size_t kCountWidth = 9;
constexpr std::size_t kAmountWidth = 23;
constexpr std::array<std::size_t, 4> kValueWidths = {kCountWidth, kAmountWidth, kCountWidth, kAmountWidth};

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

// A line of the table: the label cut or filled to its column, then the four
// values right-aligned in theirs.
void AppendTableLine(std::string& text, std::string_view label, const std::array<std::string, 4>& values) {
    std::string column(label.substr(0, kLabelWidth));
    column.resize(kLabelWidth, ' ');
    text += column;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) text += "  ";
        text += RightAligned(values[i], kValueWidths[i]);
    }
    text += "\r\n";
}

}  // namespace

RecapTotals& RecapTotals::operator+=(const RecapTotals& other) {
    llSum11 = SaturatingAdd(llSum11, other.llSum11);
    llSum32 = SaturatingAdd(llSum32, other.llSum32);
    nCount11 = SaturatingAdd(nCount11, other.nCount11);
    nCount32 = SaturatingAdd(nCount32, other.nCount32);
    return *this;
}

std::string CountText(std::int64_t count) {
    if (IsBeyondRange(count)) return "???";
    std::string text = GroupedDigits(Magnitude(count));
    if (count < 0) text.insert(0, 1, '-');
    return text;
}

std::string AmountText(std::int64_t amount) {
    if (IsBeyondRange(amount)) return "???";
    const std::uint64_t magnitude = Magnitude(amount);
    const std::uint64_t cents = magnitude % 100;
    std::string text = GroupedDigits(magnitude / 100);
    if (amount < 0) text.insert(0, 1, '-');
    text += ',';
    text += static_cast<char>('0' + cents / 10);
    text += static_cast<char>('0' + cents % 10);
    text += " Kč"_w1250;
    return text;
}

std::string FormatCount(std::int64_t count) { return RightAligned(CountText(count), kCountWidth); }

std::string FormatAmount(std::int64_t amount) { return RightAligned(AmountText(amount), kAmountWidth); }

void AppendRecapHeading(std::string& text) {
    AppendTableLine(text, "",
                    {std::string(kRecapColumnTitles[0]), std::string(kRecapColumnTitles[1]),
                     std::string(kRecapColumnTitles[2]), std::string(kRecapColumnTitles[3])});
}

void AppendRecapRow(std::string& text, std::string_view label, const RecapTotals& totals) {
    AppendTableLine(text, label,
                    {CountText(totals.nCount11), AmountText(totals.llSum11), CountText(totals.nCount32),
                     AmountText(totals.llSum32)});
}

}  // namespace lorvik
