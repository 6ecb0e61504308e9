// What the fast path hands between the joining and the check: the header's
// values it judges records by, and the stretches of sound records it found. A
// light header, for the data sources' interface.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "rules/Totals.h"

namespace lorvik {

// What the header leaves for the one-pass judgement of transaction records.
struct SoundRecordContext {
    int paymentTurnoverCode = -1;  // -1: absent
    int collectionTurnoverCode = -1;
    bool hasPeriod = false;  // the period RRMM, when the header has a valid one
    char period[4] = {};
    bool symbolExemption = false;

    // From the header's values as the checker keeps them: the turnover codes
    // (-1 absent), the period (none unless its four digits were valid) and
    // the symbol exemption.
    static SoundRecordContext Of(int paymentCode, int collectionCode, std::string_view period, bool exemption) {
        SoundRecordContext context;
        context.paymentTurnoverCode = paymentCode;
        context.collectionTurnoverCode = collectionCode;
        context.hasPeriod = period.size() == 4;
        if (context.hasPeriod) std::memcpy(context.period, period.data(), 4);
        context.symbolExemption = exemption;
        return context;
    }
};

// A stretch of whole sound records: a transaction record, its text line and its
// symbol lines in their order, each with nothing any rule would report, one
// record after the other; the check takes it in one step.
struct SoundStretch {
    // Places in the bytes judged: the stretch's first transaction record, the
    // line after its last record, and its last transaction record (whose
    // date is the last transaction date from then on).
    std::uint32_t at = 0;
    std::uint32_t endIndex = 0;
    std::uint32_t lastAt = 0;
    std::uint32_t lines = 0;
    std::uint32_t records = 0;
    RecapTotals all;
    std::array<RecapTotals, kRecapRowCount> rows{};
};

}  // namespace lorvik
