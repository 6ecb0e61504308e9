// The day given to lorvik-check, the Node entry and the generator as --today.
#include <gtest/gtest.h>

#include "base/Clock.h"

namespace lorvik {
namespace {

// Each text stands beside the date ParseIsoDate must give, or beside nullopt. Many of the refused
// ones differ from a good date in one respect, such as a one-digit month, a slash, a sign or a
// thirteenth month; 1900 is taken and 1899 is not.
TEST(ParseIsoDate, TakesRealCalendarDaysOnly) {
    const struct {
        const char* text;
        std::optional<LocalDate> date;
    } cases[] = {
        {"2025-01-31", LocalDate{2025, 1, 31}},
        {"2024-02-29", LocalDate{2024, 2, 29}},  // leap year
        {"2000-02-29", LocalDate{2000, 2, 29}},  // divisible by 400
        {"1900-12-01", LocalDate{1900, 12, 1}},
        {"2025-02-29", std::nullopt},
        {"1900-02-29", std::nullopt},  // divisible by 100
        {"2025-02-31", std::nullopt},
        {"2025-04-31", std::nullopt},
        {"2025-13-01", std::nullopt},
        {"2025-00-10", std::nullopt},
        {"2025-01-00", std::nullopt},
        {"1899-12-31", std::nullopt},
        {"2025-1-31", std::nullopt},
        {"2025-01-311", std::nullopt},
        {"2025/01/31", std::nullopt},
        {"2025-0a-31", std::nullopt},
        {"+025-01-31", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<LocalDate> parsed = ParseIsoDate(c.text);
        ASSERT_EQ(parsed.has_value(), c.date.has_value());
        // The assertion above has made the two optionals agree, so past this line both hold a date
        // and may be dereferenced; a text refused as expected has no fields to compare.
        if (!parsed) continue;
        EXPECT_EQ(parsed->year, c.date->year);
        EXPECT_EQ(parsed->month, c.date->month);
        EXPECT_EQ(parsed->day, c.date->day);
    }
}

}  // namespace
}  // namespace lorvik
