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
    int nPaymentTurnoverCode = -1;  // -1: absent
    int nCollectionTurnoverCode = -1;
    bool bPeriod = false;  // the period RRMM, when the header has a valid one
    char period[4] = {};
    bool bSymbolExemption = false;

    // From the header's values as the checker keeps them: the turnover codes
    // (-1 absent), the period (none unless its four digits were valid) and
    // the symbol exemption.
    static SoundRecordContext Of(int nPaymentCode, int nCollectionCode, std::string_view strPeriod, bool bExemption) {
        SoundRecordContext context;
        context.nPaymentTurnoverCode = nPaymentCode;
        context.nCollectionTurnoverCode = nCollectionCode;
        context.bPeriod = strPeriod.size() == 4;
        if (context.bPeriod) std::memcpy(context.period, strPeriod.data(), 4);
        context.bSymbolExemption = bExemption;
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
    std::uint32_t nAt = 0;
    std::uint32_t nEnd = 0;
    std::uint32_t nLastAt = 0;
    std::uint32_t nLines = 0;
    std::uint32_t nRecords = 0;
    RecapTotals all;
    std::array<RecapTotals, kRecapRowCount> rows{};
};

}  // namespace lorvik
