// Choosing the plan of Plan.h: turnover codes, pooling account, period,
// the kinds of record and the largest amount.
#include "tools/generator/Plan.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "tools/generator/AccountNumbers.h"
#include "tools/generator/BankTables.h"
#include "tools/generator/Calendar.h"

namespace lorvik::gen {

namespace {

// Codes given in the options are kept and checked; those left at kAutoCode are drawn, so how many
// numbers are taken from rnd depends on the options. A final code of 0 means that the file has no
// records of that type: MakePlan then skips it.
void ChooseCodes(const GenOptions& o, Random& rnd, bool code63Account, Plan& plan) {
    int pay = o.paymentTurnoverCode;
    int coll = o.collectionTurnoverCode;
    if (code63Account) {
        if (pay == kAutoCode) pay = 63;
        if (coll == kAutoCode) coll = 0;
        if (pay != 63 || coll != 0) {
            throw std::invalid_argument("pooling account 0204067311 takes the codes 63 and 00 only");
        }
    } else {
        if (pay == kAutoCode) {
            pay = rnd.Pick(kPaymentCodes);
            // Code 65 forbids collections: keep it only when they may be zero.
            if (pay == 65 && coll != kAutoCode && coll != 0) pay = 31 + static_cast<int>(rnd.Below(9));
        }
        // The payment code is settled first because it limits this choice. For code 65 the
        // condition ends before OneIn, so no random number is used; for a payment code of 0 the
        // collection code is taken from kCollectionCodes, since the file would otherwise be left
        // without records.
        if (coll == kAutoCode) {
            // Now and then a file of payments alone, unless it has none.
            coll = pay == 65 || (pay != 0 && rnd.OneIn(8)) ? 0 : rnd.Pick(kCollectionCodes);
        }
        if (!IsPaymentCode(pay)) throw std::invalid_argument("not a payment turnover code");
        if (!IsCollectionCode(coll)) throw std::invalid_argument("not a collection turnover code");
        if (pay == 65 && coll != 0) {
            throw std::invalid_argument("the payment code 65 needs the collection code 00");
        }
    }
    plan.paymentCode = pay;
    plan.collectionCode = coll;
}

void ChoosePooling(const GenOptions& o, Random& rnd, Plan& plan) {
    if (!o.poolingAccount.empty()) {
        const std::string& acc = o.poolingAccount;
        if (acc.size() != 10 || !std::all_of(acc.begin(), acc.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            throw std::invalid_argument("the pooling account has 10 digits");
        }
        int sum = 0;
        for (int i = 0; i < 10; ++i) {
            plan.pooling[i] = acc[i] - '0';
            sum += kAccountWeights[i] * plan.pooling[i];
        }
        if (sum % 11 != 0 || plan.pooling[9] != 1) {
            throw std::invalid_argument("the pooling account must pass modulo 11 and end in 1");
        }
    } else {
        // A draw is repeated when SetAccountCheckDigit fails or when it hits one of the two
        // special accounts. Those have rules of their own and come into a plan only when the
        // options name them.
        for (;;) {
            rnd.Digits(plan.pooling.data(), 10);
            plan.pooling[9] = 1;
            if (!SetAccountCheckDigit(plan.pooling.data())) continue;
            std::string text;
            for (int d : plan.pooling) text += static_cast<char>('0' + d);
            if (text != kCode63Account && text != kExemptAccount) break;
        }
    }
    MakePrefix(rnd, plan.poolingPrefix.data());
}

}  // namespace

// The pooling account is chosen before the codes because it decides which codes are allowed. Both
// steps draw from the file's one stream, so swapping them would change the bytes a seed gives.
Plan MakePlan(const GenOptions& o, Random& rnd) {
    CheckToday(o.today);
    if (o.records < 1) throw std::invalid_argument("a file needs at least one transaction record");
    if (!o.homeBank && !o.otherBanks) {
        throw std::invalid_argument("records for the home bank, other banks or both");
    }
    if (o.periodOffset < -1 || o.periodOffset > 1) {
        throw std::invalid_argument("the period is last, this or next month");
    }

    Plan plan;
    ChoosePooling(o, rnd, plan);
    const std::string pooling = DigitsText(plan.pooling.data(), 10);
    plan.exempt = pooling == kExemptAccount;
    ChooseCodes(o, rnd, pooling == kCode63Account, plan);

    // With an offset of -1 to 1 the month lands in 0 to 13, so one step of the year is enough:
    // January 2024 with -1 gives month 0, which becomes December 2023.
    int month = o.today.month + o.periodOffset;
    int year = o.today.year;
    if (month == 0) {
        month = 12;
        --year;
    } else if (month == 13) {
        month = 1;
        ++year;
    }
    // Tested after the wrap: January 2000 with offset -1 would be December 1999 and is refused.
    if (year < 2000 || year > 2099) throw std::invalid_argument("the period leaves the years 2000 to 2099");
    plan.periodYear = year;
    plan.periodMonth = month;
    plan.periodDays = DaysInMonth(year, month);

    // Payments enter combos before collections, each group by rising agenda number with the other
    // banks last.
    for (int type : {kTypePayment, kTypeCollection}) {
        const int code = type == kTypePayment ? plan.paymentCode : plan.collectionCode;
        if (code == 0) continue;
        auto& byType = type == kTypePayment ? plan.payments : plan.collections;
        if (o.homeBank) {
            for (int agenda = 1; agenda <= 13; ++agenda) {
                if (IsFeasible(agenda, type, code)) byType.push_back({type, agenda});
            }
        }
        if (o.otherBanks) byType.push_back({type, kOtherBank});
        plan.combos.insert(plan.combos.end(), byType.begin(), byType.end());
    }
    if (plan.combos.empty()) throw std::invalid_argument("these options admit no valid record");

    const std::int64_t maxRecords =
        (plan.payments.empty() ? 0 : kMaxCountPerType) + (plan.collections.empty() ? 0 : kMaxCountPerType);
    if (o.records > maxRecords) {
        throw std::invalid_argument("more records than the trailer's counts can state (" + std::to_string(maxRecords) +
                                    ")");
    }

    // Dividing avoids a product that could overflow, and records is at least 1 here. Rounding down
    // keeps the sum within the limit: for a limit of 100 and 7 records, 14 each make 98 at most.
    const std::int64_t sumBound = kMaxTrailerSum / o.records;
    if (o.maxAmount == 0) {
        plan.maxAmount = std::min<std::int64_t>(9'999'999'999, sumBound);
    } else {
        if (o.maxAmount < 1 || o.maxAmount > sumBound) {
            throw std::invalid_argument("the largest amount times the records must fit 15 digits");
        }
        plan.maxAmount = o.maxAmount;
    }
    return plan;
}

}  // namespace lorvik::gen
