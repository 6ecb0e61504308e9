// The home bank's tables of BankTables.h: the lists built once at start-up
// and the tests over the code sets, kept here so that a wrong entry is mended
// once for the whole generator.
#include "tools/generator/BankTables.h"

#include <algorithm>
#include <initializer_list>

namespace lorvik::gen {

namespace {

bool Contains(std::initializer_list<int> set, int value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}
template <std::size_t N>
bool Contains(const std::array<int, N>& set, int value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// Renumbered lemvo accounts take every non-zero code of both sets.
bool IsLemvoCode(int code) { return Contains(kPaymentCodes, code) || Contains(kCollectionCodes, code); }

std::vector<int> DepositGroups() {
    std::vector<int> groups = {1, 3, 10, 11, 12, 13, 14, 15, 18};
    for (int g = 71; g <= 87; ++g) groups.push_back(g);
    return groups;
}

std::vector<int> OrdinaryDistricts(std::initializer_list<int> extra) {
    std::vector<int> d = {1, 2};
    for (int i = 4; i <= 84; ++i) {
        if (i != 64 && i != 77) d.push_back(i);
    }
    d.insert(d.end(), extra);
    return d;
}

}  // namespace

bool IsPaymentCode(int code) { return code == 0 || Contains(kPaymentCodes, code); }
bool IsCollectionCode(int code) { return code == 0 || Contains(kCollectionCodes, code); }

bool IsFeasible(int agenda, int type, int code) {
    if (code == 0) return false;  // a zero code refuses the type altogether
    if (type == kTypeCollection && !Contains({2, 4, 5, 11, 12}, agenda)) return false;
    switch (agenda) {
    case 1:   // deposit
    case 3:   // renumbered deposit
    case 10:  // loan with agenda digit 6 or 7
        return code == 65;
    case 2:  // lemvo
    case 4:  // renumbered lemvo
        return IsLemvoCode(code);
    case 0: return false;  // the agenda cannot be determined: always refused
    default: return true;
    }
}

// clang-format off
RecapRow RowOfAgenda(int agenda) {
    switch (agenda) {
    case kOtherBank: return RecapRow::OtherBanks;
    case 1: case 3: return RecapRow::Deposits;
    case 2: case 4: return RecapRow::Lemvo;
    case 5: case 6: case 7: case 12: return RecapRow::CurrentAccounts;
    case 8: case 9: case 10: return RecapRow::Loans;
    case 11: return RecapRow::Symbols;
    case 13: return RecapRow::CardAccounts;
    default: return RecapRow::Undetermined;
    }
}
// clang-format on

const std::vector<int> kDepositGroups = DepositGroups();
const std::vector<int> kLoanGroups = {49, 50, 51, 52, 53, 61, 63, 68, 73, 74, 75, 78};

const std::vector<int> kDepositDistricts = OrdinaryDistricts({});
const std::vector<int> kLemvoDistricts = OrdinaryDistricts({93, 98});
const std::vector<int> kCurrentDistricts = OrdinaryDistricts({3, 93, 98, 99});
const std::vector<int> kLoanDistricts = OrdinaryDistricts({98});

bool IsForbiddenConstantSymbol(int value, bool homeBank) {
    if (Contains({5, 6, 51, 1178, 2178, 3178}, value)) return true;
    return homeBank && Contains({178, 498, 598, 898}, value);
}

}  // namespace lorvik::gen
