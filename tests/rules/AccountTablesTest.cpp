// The account classification of the home bank: turnover-code sets, the
// agenda of a client account, the two relation tests, forbidden constant
// symbols and the recapitulation row of a record.
#include <algorithm>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "rules/AccountTables.h"

namespace lorvik {
namespace {

// Checks the account classification against expectations written out here, so a changed member
// shows as a mismatch instead of moving both sides at once. Turnover codes, groups and districts
// are swept over 0 to 99 and agendas over 0 to 13, while chosen examples cover account numbers and
// constant symbols. The two bank codes are passed where an answer depends on the bank. The tests
// share no mutable state and can run in any order, though one relation test takes its expectation
// from IsRenumberedLemvoCode, which the first test pins.
constexpr std::string_view kHome = "0000450";
constexpr std::string_view kOther = "0000100";

// Both ends are included, and a start past the end adds nothing. The extra members arrive by
// value, so calls nest to join ranges: Range(1, 2, Range(5, 6)) holds 1, 2, 5 and 6.
std::set<int> Range(int from, int to, std::set<int> more = {}) {
    for (int i = from; i <= to; ++i) more.insert(i);
    return more;
}

TEST(TurnoverCodes, SetsHoldExactlyTheirMembers) {
    const std::set<int> payment = Range(31, 39, {0, 65, 67, 68});
    const std::set<int> collection = Range(41, 49, {0, 27, 51, 53, 55, 57, 58});
    for (int code = 0; code < 100; ++code) {
        const bool isPayment = payment.count(code) > 0;
        const bool isCollection = collection.count(code) > 0;
        EXPECT_EQ(IsPaymentTurnoverCode(code), isPayment) << code;
        EXPECT_EQ(IsCollectionTurnoverCode(code), isCollection) << code;
        // Zero belongs to both sets and yet is not a renumbered code, hence the extra condition.
        // Code 27 is in the collection set alone and must give true; code 50 is in neither and
        // must give false.
        EXPECT_EQ(IsRenumberedLemvoCode(code), code != 0 && (isPayment || isCollection)) << code;
    }
    // The sweep starts at 0, so a negative code is tried separately: it must be answered with
    // false, not used as an index or a shift.
    EXPECT_FALSE(IsPaymentTurnoverCode(-1));
    EXPECT_FALSE(IsCollectionTurnoverCode(-1));
    EXPECT_FALSE(IsRenumberedLemvoCode(-1));
}

TEST(CollectionAgendas, OnlyLemvoCurrentAndSymbolsAccounts) {
    // These 14 values are the agendas that the DeriveAgenda table below expects, so the sweep
    // leaves none of them out.
    for (int agenda = 0; agenda <= 13; ++agenda) {
        const bool admitted = agenda == 2 || agenda == 4 || agenda == 5 || agenda == 11 || agenda == 12;
        EXPECT_EQ(IsCollectionAgenda(agenda), admitted) << agenda;
    }
}

TEST(DeriveAgenda, ByBankPrefixAndAccountDigits) {
    struct Case {
        const char* prefix;
        const char* account;
        std::string_view bank;
        int agenda;
    };
    // Digits of the number counted from 1: 6 the agenda digit, 8 digit 8,
    // 10 the last digit. The neighbours of the digit that decides are set so
    // that reading the wrong place gives another agenda.
    const Case cases[] = {
        {"994404", "0000000019", kHome, 11},
        {"994404", "0000000078", kHome, 11},
        {"994404", "0000000019", kOther, 0},
        {"000000", "0001624018", kOther, 0},
        {"000000", "0000001169", kHome, 8},
        {"000000", "0000000019", kHome, 0},
        {"000000", "0000000078", kHome, 1},
        {"000000", "0000020028", kHome, 2},
        {"000000", "0000050008", kHome, 7},
        {"000000", "0000000190", kHome, 3},
        {"000000", "0000000043", kHome, 4},
        {"000000", "0000000182", kHome, 12},
        {"000000", "0000000174", kHome, 13},
        // last digit 0, 1, 2 and 5 to 7
        {"000000", "1234567890", kHome, 3},
        {"000000", "0000000011", kHome, 0},
        {"000000", "9999999992", kHome, 12},
        {"000000", "0000000015", kHome, 0},
        {"000000", "0000000016", kHome, 0},
        {"000000", "0000000017", kHome, 0},
        // last digit 3 by digit 8
        {"000000", "0000000173", kHome, 4},
        {"000000", "0000000713", kHome, 9},
        {"000000", "0000000803", kHome, 9},
        {"000000", "0000000903", kHome, 9},
        {"000000", "0000000203", kHome, 0},
        {"000000", "0000000313", kHome, 0},
        {"000000", "0000000603", kHome, 0},
        // last digit 4 by digit 8
        {"000000", "0000000204", kHome, 13},
        {"000000", "0000000014", kHome, 0},
        {"000000", "0000000324", kHome, 0},
        {"000000", "0000000904", kHome, 0},
        // last digit 8 by the agenda digit
        {"000000", "0000506058", kHome, 1},
        {"000000", "0000010008", kHome, 1},
        {"000000", "0000030008", kHome, 2},
        {"000000", "0000060008", kHome, 10},
        {"000000", "0000070008", kHome, 10},
        {"000000", "0000040008", kHome, 0},
        {"000000", "0000080008", kHome, 0},
        {"000000", "0000090008", kHome, 0},
        // last digit 9 by digit 8
        {"000000", "0000000319", kHome, 5},
        {"000000", "0000000419", kHome, 6},
        {"000000", "0000000139", kHome, 8},
        {"000000", "0000000219", kHome, 0},
        {"000000", "0000000919", kHome, 0},
    };
    // In 0000000173 the last digit 3 hands the decision to digit 8, which is 1 and gives agenda 4;
    // reading digit 9, a 7, would give 9 as in 0000000713. Account 0001624018 has agenda digit 2,
    // which would mean agenda 2 at the home bank, but the other bank makes it 0.
    for (const Case& c : cases) {
        EXPECT_EQ(DeriveAgenda(c.prefix, c.account, c.bank), c.agenda)
            << c.prefix << " " << c.account << " " << c.bank;
    }
}

TEST(CheckAgendaGroupCode, ExamplesOfTheRelation) {
    EXPECT_TRUE(CheckAgendaGroupCode(0, 1, 65));
    EXPECT_FALSE(CheckAgendaGroupCode(0, 1, 0));
    EXPECT_FALSE(CheckAgendaGroupCode(2, 16, 0));
    EXPECT_TRUE(CheckAgendaGroupCode(2, 16, 27));
    EXPECT_FALSE(CheckAgendaGroupCode(2, 15, 27));
    EXPECT_TRUE(CheckAgendaGroupCode(6, 78, 65));
    // These agenda digits admit no group. Each combination tried is one that another digit accepts
    // (16 with 27 for digit 2, 1 with 65 for 0, 49 with 65 for 6), so only the digit can cause the
    // refusal.
    for (int digit : {4, 5, 8, 9}) {
        EXPECT_FALSE(CheckAgendaGroupCode(digit, 16, 27)) << digit;
        EXPECT_FALSE(CheckAgendaGroupCode(digit, 1, 65)) << digit;
        EXPECT_FALSE(CheckAgendaGroupCode(digit, 49, 65)) << digit;
    }
}

TEST(CheckAgendaGroupCode, AdmittedGroupsAndCodesOfEachAgendaDigit) {
    // The deposit and loan groups overlap at 73, 74, 75 and 78, so the group alone does not tell
    // the two kinds apart and the agenda digit has to be passed with it.
    const std::set<int> depositGroups = Range(71, 87, {1, 3, 10, 11, 12, 13, 14, 15, 18});
    const std::set<int> loanGroups = {49, 50, 51, 52, 53, 61, 63, 68, 73, 74, 75, 78};
    // The groups are swept with the code held at an admitted value, 65 or 31. The second loop does
    // the reverse and holds an admitted group, so a refusal in either loop comes from the argument
    // being swept.
    for (int group = 0; group < 100; ++group) {
        for (int digit : {0, 1}) EXPECT_EQ(CheckAgendaGroupCode(digit, group, 65), depositGroups.count(group) > 0);
        for (int digit : {6, 7}) EXPECT_EQ(CheckAgendaGroupCode(digit, group, 65), loanGroups.count(group) > 0);
        for (int digit : {2, 3}) EXPECT_EQ(CheckAgendaGroupCode(digit, group, 31), group == 16) << group;
    }
    for (int code = 0; code < 100; ++code) {
        for (int digit : {0, 1}) EXPECT_EQ(CheckAgendaGroupCode(digit, 18, code), code == 65) << code;
        for (int digit : {6, 7}) EXPECT_EQ(CheckAgendaGroupCode(digit, 78, code), code == 65) << code;
        // Code 0 is refused here as well, because IsRenumberedLemvoCode leaves it out although it
        // is in both turnover sets.
        for (int digit : {2, 3}) EXPECT_EQ(CheckAgendaGroupCode(digit, 16, code), IsRenumberedLemvoCode(code)) << code;
    }
}

// An account number with the given agenda digit and district.
std::string AccountWith(int agendaDigit, int district) {
    // The last digit stays 8. The agenda digit goes to place 6 and the district to places 8 and 9,
    // so AccountWith(5, 93) gives 0000050938. The agenda digit must be 0 to 9 and the district 0
    // to 99, or the characters written are no digits.
    std::string account = "0000000008";
    account[5] = static_cast<char>('0' + agendaDigit);
    account[7] = static_cast<char>('0' + district / 10);
    account[8] = static_cast<char>('0' + district % 10);
    return account;
}

TEST(CheckTypeDistrictAgenda, ExamplesOfTheRelation) {
    // The first argument is true for a payment and false for a collection. District 1 with agenda
    // digit 0 is admitted for payments alone.
    EXPECT_TRUE(CheckTypeDistrictAgenda(true, AccountWith(0, 1)));
    EXPECT_FALSE(CheckTypeDistrictAgenda(false, AccountWith(0, 1)));
    EXPECT_TRUE(CheckTypeDistrictAgenda(true, AccountWith(5, 99)));
    EXPECT_FALSE(CheckTypeDistrictAgenda(true, AccountWith(2, 99)));
    EXPECT_FALSE(CheckTypeDistrictAgenda(true, AccountWith(0, 0)));
    EXPECT_FALSE(CheckTypeDistrictAgenda(false, AccountWith(5, 0)));
    EXPECT_TRUE(CheckTypeDistrictAgenda(true, AccountWith(6, 98)));
    EXPECT_FALSE(CheckTypeDistrictAgenda(false, AccountWith(6, 98)));
}

TEST(CheckTypeDistrictAgenda, AdmittedAgendaDigitsOfEveryDistrict) {
    const std::set<int> all = Range(0, 9);
    const std::set<int> ordinaryPayment = {0, 1, 2, 3, 5, 6, 7};
    const std::set<int> lemvoOrCurrent = {2, 3, 5};
    const std::set<int> none;
    for (int district = 0; district < 100; ++district) {
        // Districts that no branch below picks up keep the empty set and refuse every agenda digit
        // in both directions: 0, 64, 77, 85 to 92 and 94 to 97.
        const std::set<int>* payment = &none;
        const std::set<int>* collection = &none;
        const std::set<int> ordinary = Range(4, 63, Range(65, 76, Range(78, 84, {1, 2})));
        // These two sets stand outside the branches because payment and collection may point at
        // them until the inner loop ends.
        std::set<int> five = {5};
        std::set<int> district98 = {2, 3, 5, 6, 7};
        if (ordinary.count(district)) {
            payment = &ordinaryPayment;
            collection = &lemvoOrCurrent;
        } else if (district == 93) {
            payment = &lemvoOrCurrent;
            collection = &lemvoOrCurrent;
        } else if (district == 98) {
            payment = &district98;
            collection = &lemvoOrCurrent;
        } else if (district == 3 || district == 99) {
            payment = &five;
            collection = &five;
        }
        for (int digit : all) {
            const std::string account = AccountWith(digit, district);
            EXPECT_EQ(CheckTypeDistrictAgenda(true, account), payment->count(digit) > 0) << "payment " << account;
            EXPECT_EQ(CheckTypeDistrictAgenda(false, account), collection->count(digit) > 0)
                << "collection " << account;
        }
    }
}

TEST(IsConstantSymbolAllowed, GeneralAndHomeBankLists) {
    for (int value : {5, 6, 51, 1178, 2178, 3178}) {
        EXPECT_FALSE(IsConstantSymbolAllowed(value, kHome)) << value;
        EXPECT_FALSE(IsConstantSymbolAllowed(value, kOther)) << value;
        EXPECT_FALSE(IsConstantSymbolAllowed(value, std::nullopt)) << value;
    }
    // An unknown bank is treated like another bank: these symbols are refused only when the bank
    // is known to be the home bank.
    for (int value : {178, 498, 598, 898}) {
        EXPECT_FALSE(IsConstantSymbolAllowed(value, kHome)) << value;
        EXPECT_TRUE(IsConstantSymbolAllowed(value, kOther)) << value;
        EXPECT_TRUE(IsConstantSymbolAllowed(value, std::nullopt)) << value;
    }
    // Mostly close neighbours of refused values, such as 4 and 7 beside 5 and 6, or 4178 after
    // 1178, 2178 and 3178. A rule that took in a whole range or ending would fail here.
    for (int value : {0, 308, 138, 1, 4, 7, 50, 52, 179, 1177, 4178, 9999}) {
        EXPECT_TRUE(IsConstantSymbolAllowed(value, kHome)) << value;
    }
}

TEST(RecapCategoryOf, RowOfEveryAgendaAndOfOtherBanks) {
    // The index is the agenda, so the order of the entries carries the meaning: entry 12 is a
    // current account although it follows the symbols row.
    const RecapRow rows[14] = {
        RecapRow::Undetermined,    RecapRow::Deposits,        RecapRow::Lemvo,    RecapRow::Deposits,
        RecapRow::Lemvo,           RecapRow::CurrentAccounts, RecapRow::CurrentAccounts,
        RecapRow::CurrentAccounts, RecapRow::Loans,           RecapRow::Loans,    RecapRow::Loans,
        RecapRow::Symbols,         RecapRow::CurrentAccounts, RecapRow::CardAccounts,
    };
    for (int agenda = 0; agenda <= 13; ++agenda) {
        EXPECT_EQ(RecapCategoryOf(kHome, agenda), rows[agenda]) << agenda;
        // For another bank the agenda must have no influence on the row.
        EXPECT_EQ(RecapCategoryOf(kOther, agenda), RecapRow::OtherBanks) << agenda;
    }
}

}  // namespace
}  // namespace lorvik
