#include "rules/FieldChecks.h"

#include <array>
#include <cstddef>

#include "engine/CharTables.h"
#include "engine/Cp1250.h"

namespace lorvik {

namespace {

int TwoDigits(std::string_view field, std::size_t pos) {
    return (field[pos] - '0') * 10 + (field[pos + 1] - '0');
}

}  // namespace

bool IsLeapYear(int nYear) {
    return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
}

bool CheckPeriod(std::string_view field, const CClock& clock, CUiServices& ui) {
    const int month = TwoDigits(field, 2);
    if (month == 0 || month > 12) return false;
    const int period = 12 * (2000 + TwoDigits(field, 0)) + month;
    const LocalDate today = clock.Today();
    const int current = 12 * today.nYear + today.nMonth;
    if (period == current - 1) {
        ui.MessageBox("Soubor je z minulého měsíce. Přesto bude zpracován."_w1250, MsgButtons::Ok,
                      MsgIcon::Information);
        return true;
    }
    return period == current || period == current + 1;
}

bool IsWithinDays(std::string_view field, int nDays, const CClock& clock) {
    const LocalDate date{2000 + TwoDigits(field, 0), TwoDigits(field, 2), TwoDigits(field, 4)};
    const std::int64_t dateMidnight = clock.LocalMidnight(date);
    const std::int64_t todayMidnight = clock.LocalMidnight(clock.Today());
    return dateMidnight >= todayMidnight - static_cast<std::int64_t>(nDays) * 86400;
}

}  // namespace lorvik
