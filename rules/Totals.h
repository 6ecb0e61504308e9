// Counts and sums of payments (type 11) and collections (type 32), and the
// number formats of the recapitulation table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/Cp1250.h"

namespace lorvik {

// The rows of the recapitulation that a record can go to.
enum class RecapRow {
    OtherBanks,
    Undetermined,
    Deposits,
    Lemvo,
    CurrentAccounts,
    Loans,
    Symbols,
    CardAccounts,
};

inline constexpr std::size_t kRecapRowCount = static_cast<std::size_t>(RecapRow::CardAccounts) + 1;

// The rows as the protocol's table lists them: the home bank's kinds of
// account, then other banks. Each with its label in the protocol
// (Windows-1250) and its name in the JSON of lorvik-check and the page;
// every front end takes them from here.
struct RecapRowText {
    RecapRow row;
    std::string_view label;
    std::string_view key;
};
inline constexpr std::array<RecapRowText, kRecapRowCount> kRecapRowTexts = {{
    {RecapRow::Deposits, "Vklady", "deposits"},
    {RecapRow::Lemvo, "Lemva", "lemvo"},
    {RecapRow::CurrentAccounts, "Běžné účty"_w1250, "current_accounts"},
    {RecapRow::Loans, "Úvěry"_w1250, "loans"},
    {RecapRow::Symbols, "Symbols", "symbols"},
    {RecapRow::CardAccounts, "Kartové účty"_w1250, "card_accounts"},
    {RecapRow::Undetermined, "Neurčeno"_w1250, "undetermined"},
    {RecapRow::OtherBanks, "Ostatní banky"_w1250, "other_banks"},
}};
// The home bank's rows are all but the last.
inline constexpr std::size_t kHomeBankRowCount = kRecapRowCount - 1;
static_assert(kRecapRowTexts[kHomeBankRowCount].row == RecapRow::OtherBanks);
// The label of the sum of a group of rows, and of the whole file.
inline constexpr std::string_view kTotalLabel = "Celkem";
// The home bank's name, above its rows.
inline constexpr std::string_view kHomeBankName = "ZQ, a.s.";

struct RecapTotals {
    std::int64_t llSum11 = 0;   // payments, hundredths of a koruna
    std::int64_t llSum32 = 0;   // collections, hundredths of a koruna
    std::int64_t nCount11 = 0;  // number of payments
    std::int64_t nCount32 = 0;  // number of collections

    // Type 11 counts as a payment, anything else as a collection. A sum that
    // would leave the 64-bit range stays at the largest value, which no
    // trailer record can state, so it never compares equal.
    // Payments and collections come mixed in any order, so both sums are
    // updated without a branch on the type.
    void Add(int type, std::int64_t amount) {
        const bool isPayment = type == 11;
        const std::int64_t payment = amount & -static_cast<std::int64_t>(isPayment);
        nCount11 += isPayment;
        nCount32 += !isPayment;
        llSum11 = SaturatingAdd(llSum11, payment);
        llSum32 = SaturatingAdd(llSum32, amount - payment);
    }
    RecapTotals& operator+=(const RecapTotals& other);
    bool HasRecords() const { return nCount11 + nCount32 > 0; }
    bool operator==(const RecapTotals&) const = default;

    static std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(a, b, &sum)) {
            return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
        }
        return sum;
    }
};

// What a check learns of the transaction records as it goes: the totals of
// the whole file and of each row of the recapitulation, whether the totals
// can still be compared with the trailer (not once a record's type or
// amount was unreadable, or lines were skipped), and the date of the last
// transaction record with a valid date.
struct FileTotals {
    RecapTotals totAll;
    std::array<RecapTotals, kRecapRowCount> rows{};
    bool valid = true;
    std::string lastTransactionDate;

    RecapTotals& Row(RecapRow row) { return rows[static_cast<std::size_t>(row)]; }
    const RecapTotals& Row(RecapRow row) const { return rows[static_cast<std::size_t>(row)]; }
    bool operator==(const FileTotals&) const = default;

    // The last transaction date: the same six bytes overwritten in place,
    // record after record.
    void SetLastTransactionDate(std::string_view date) {
        if (lastTransactionDate.size() == date.size()) {
            std::copy(date.begin(), date.end(), lastTransactionDate.begin());
        } else {
            lastTransactionDate = date;
        }
    }
};

// A count grouped in threes ("1 234 567"); "???" for a count held at the
// end of the 64-bit range.
std::string CountText(std::int64_t count);

// Hundredths as "1 234,56 Kč" (Windows-1250); "???" for a sum held at the
// end of the 64-bit range.
std::string AmountText(std::int64_t amount);

// The same as the table's columns have them: a count right-aligned in 9
// characters, an amount in 23 (of a longer text, its rightmost characters).
std::string FormatCount(std::int64_t count);
std::string FormatAmount(std::int64_t amount);

// The titles of the table's four columns of values: payments, their sum,
// collections, their sum.
inline constexpr std::array<std::string_view, 4> kRecapColumnTitles = {"Úhrad"_w1250, "Součet úhrad"_w1250, "Inkas",
                                                                       "Součet inkas"_w1250};

// The line of column titles above the table, each title right-aligned over
// its column; 89 characters and CR LF.
void AppendRecapHeading(std::string& text);

// One row of the table: the label in 19 columns, then the four values;
// 89 characters and CR LF.
void AppendRecapRow(std::string& text, std::string_view label, const RecapTotals& totals);

}  // namespace lorvik
