// The makers of AccountNumbers.h: random digits, then the digits the kind of
// account fixes, then the check digit, drawn again until the number passes.
#include "tools/generator/AccountNumbers.h"

#include <algorithm>
#include <stdexcept>

#include "tools/generator/BankTables.h"

namespace lorvik::gen {

namespace {

// Fills arrays of decimal digits, leading digit first, so that the number meets a weighted-sum
// test. The makers draw random digits, fix or clear some of them, and work out the check digit
// last, since a later change to another digit could break the sum. A draw that admits no check
// digit or comes out as a barred value is thrown away whole and repeated.
bool AllZero(const int* d, int n) {
    return std::all_of(d, d + n, [](int x) { return x == 0; });
}

void PutTwoDigits(int* d, int value) {
    d[0] = value / 10;
    d[1] = value % 10;
}

}  // namespace

bool SetAccountCheckDigit(int* d) {
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        if (i != kAccountCheckIndex) sum += kAccountWeights[i] * d[i];
    }
    // The check digit has weight 8, so the missing remainder is multiplied by 7, the inverse of 8
    // modulo 11. For 0204067311 the other digits sum to 87, remainder 10, so 1 is missing and 1 *
    // 7 gives 7. A remainder of 8 would need 10, and d is then left as it was.
    const int check = ((11 - sum % 11) % 11) * kInverseOfEight % 11;
    if (check == 10) return false;
    d[kAccountCheckIndex] = check;
    return true;
}

void MakeHomeAccount(Random& rnd, int agenda, int* d) {
    for (;;) {
        rnd.Digits(d, 10);
        // Several agendas share a last digit, and a second digit tells them apart: under 8 it is
        // d[5] (0-1, 2-3, 5, 6-7), under 9 and 3 it is d[7].
        switch (agenda) {
        case 1:
            d[9] = 8;
            d[5] = static_cast<int>(rnd.Below(2));
            PutTwoDigits(d + 3, rnd.Pick(kDepositGroups));
            PutTwoDigits(d + 7, rnd.Pick(kDepositDistricts));
            break;
        case 2:
            d[9] = 8;
            d[5] = 2 + static_cast<int>(rnd.Below(2));
            PutTwoDigits(d + 3, 16);
            PutTwoDigits(d + 7, rnd.Pick(kLemvoDistricts));
            break;
        case 3: d[9] = 0; break;
        case 4:
            d[9] = 3;
            d[7] = static_cast<int>(rnd.Below(2));
            break;
        case 5:
            d[9] = 9;
            d[7] = 3;
            break;
        case 6:
            d[9] = 9;
            d[7] = 4;
            break;
        case 7:
            d[9] = 8;
            d[5] = 5;
            PutTwoDigits(d + 7, rnd.Pick(kCurrentDistricts));
            break;
        case 8:
            d[9] = 9;
            d[7] = 1;
            break;
        case 9:
            d[9] = 3;
            d[7] = 7 + static_cast<int>(rnd.Below(3));
            break;
        case 10:
            d[9] = 8;
            d[5] = 6 + static_cast<int>(rnd.Below(2));
            PutTwoDigits(d + 3, rnd.Pick(kLoanGroups));
            PutTwoDigits(d + 7, rnd.Pick(kLoanDistricts));
            break;
        case 11: break;  // the prefix makes it a symbols account
        case 12: d[9] = 2; break;
        case 13:
            d[9] = 4;
            d[7] = 1 + static_cast<int>(rnd.Below(2));
            break;
        default: throw std::logic_error("no valid account for this agenda");
        }
        // Real numbers are mostly short: clear some leading digits.
        const int lead = static_cast<int>(rnd.Below(4));
        for (int i = 0; i < lead && i < 3; ++i) d[i] = 0;
        // All zeros give sum 0 and check digit 0, which passes the modulo test, so zero needs its
        // own test.
        if (SetAccountCheckDigit(d) && !AllZero(d, 10)) return;
    }
}

void MakeAnyAccount(Random& rnd, int* d) {
    for (;;) {
        rnd.Digits(d, 10);
        const int lead = static_cast<int>(rnd.Below(5));
        for (int i = 0; i < lead; ++i) d[i] = 0;
        if (SetAccountCheckDigit(d) && !AllZero(d, 10)) return;
    }
}

void MakePrefix(Random& rnd, int* d) {
    if (rnd.OneIn(2)) {
        std::fill(d, d + 6, 0);
        return;
    }
    for (;;) {
        rnd.Digits(d, 5);
        const int lead = static_cast<int>(rnd.Below(4));
        for (int i = 0; i < lead; ++i) d[i] = 0;
        int sum = 0;
        for (int i = 0; i < 5; ++i) sum += kPrefixWeights[i] * d[i];
        const int check = (11 - sum % 11) % 11;
        if (check == 10) continue;
        d[5] = check;
        // 994404 would turn any account into a symbols account.
        const int symbols[6] = {9, 9, 4, 4, 0, 4};
        // 994404 itself passes the test: 90 + 45 + 32 + 16 = 183, remainder 7, check digit 4. The
        // loop can therefore reach it.
        if (!std::equal(d, d + 6, symbols)) return;
    }
}

void MakeCheckedSymbol(Random& rnd, bool lemvo, int* d) {
    for (;;) {
        rnd.Digits(d, 10);
        const int lead = std::max(lemvo ? 3 : 0, static_cast<int>(rnd.Below(9)));
        for (int i = 0; i < lead; ++i) d[i] = 0;
        int sum = 0;
        for (int i = 0; i < 9; ++i) sum += kSymbolWeights[i] * d[i];
        // With weight 1 modulo 10 there is a digit for every sum: 28 gives 2, and 40 gives 0
        // through the outer % 10.
        d[9] = (10 - sum % 10) % 10;
        if (!AllZero(d, 10)) return;
    }
}

std::string DigitsText(const int* d, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + d[i]);
    return s;
}

}  // namespace lorvik::gen
