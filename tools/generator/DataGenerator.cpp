// The generator is a maker of test data independent of the check it feeds:
// the tests hold the check to files this code makes, so it shares none of
// the check's logic. It keeps its own account tables (written from the
// home bank's numbering, not taken from rules/), its own leap-year test,
// its own byte sum and its own write loop (EINTR handled here, not through
// base/FileDescriptor, which the tests of the check put failing calls
// into). A fault in a table or a rule of the check then shows as a file
// that passes here and fails there, instead of both agreeing on the same
// mistake. From the core it takes only types (the date, the totals of its
// summary) and the names of the volumes (input/VolumeNames.h), a convention
// rather than a rule.
#include "tools/generator/DataGenerator.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "input/VolumeNames.h"

namespace lorvik::gen {

namespace {

// ---------------------------------------------------------------------------
// Randomness: splitmix64, the same sequence on every platform.

class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A number 0 .. n-1.
    std::uint32_t Below(std::uint32_t n) {
        return static_cast<std::uint32_t>(((Next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
    }

    // A number lo .. hi (hi - lo below 2^63): the upper half of the 128-bit
    // product of a random word and the span, without a division.
    std::int64_t Between(std::int64_t lo, std::int64_t hi) {
        __extension__ using Wide = unsigned __int128;
        const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
        return lo + static_cast<std::int64_t>((static_cast<Wide>(Next()) * span) >> 64);
    }

    bool OneIn(std::uint32_t n) { return Below(n) == 0; }

    // n random decimal digits 0..9 as numbers (not characters). Each half
    // of a random word is read as a fraction of 2^32: multiplying it by 10
    // moves the next digit into the upper half. Eight digits a half.
    void Digits(int* out, int n) {
        int i = 0;
        while (i < n) {
            const std::uint64_t x = Next();
            std::uint32_t lo = static_cast<std::uint32_t>(x);
            std::uint32_t hi = static_cast<std::uint32_t>(x >> 32);
            for (int k = 0; k < 8 && i < n; ++k) {
                const std::uint64_t tl = static_cast<std::uint64_t>(lo) * 10;
                out[i++] = static_cast<int>(tl >> 32);
                lo = static_cast<std::uint32_t>(tl);
                if (i == n) break;
                const std::uint64_t th = static_cast<std::uint64_t>(hi) * 10;
                out[i++] = static_cast<int>(th >> 32);
                hi = static_cast<std::uint32_t>(th);
            }
        }
    }

    template <typename T, std::size_t N>
    const T& Pick(const std::array<T, N>& items) {
        return items[Below(static_cast<std::uint32_t>(N))];
    }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[Below(static_cast<std::uint32_t>(items.size()))];
    }

private:
    std::uint64_t m_state;
};

// ---------------------------------------------------------------------------
// The home bank's tables, as far as the generator needs them.

constexpr int kTypePayment = 11;
constexpr int kTypeCollection = 32;
constexpr int kOtherBank = -1;  // "agenda" of a record for another bank's client

constexpr std::string_view kCode63Account = "0204067311";
constexpr std::string_view kExemptAccount = "0207046321";
constexpr std::string_view kSymbolsPrefix = "994404";

constexpr std::array<int, 12> kPaymentCodes = {31, 32, 33, 34, 35, 36, 37, 38, 39, 65, 67, 68};
constexpr std::array<int, 15> kCollectionCodes = {27, 41, 42, 43, 44, 45, 46, 47, 48, 49, 51, 53, 55, 57, 58};

bool Contains(std::initializer_list<int> set, int value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}
template <std::size_t N>
bool Contains(const std::array<int, N>& set, int value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

bool IsPaymentCode(int code) { return code == 0 || Contains(kPaymentCodes, code); }
bool IsCollectionCode(int code) { return code == 0 || Contains(kCollectionCodes, code); }
// Renumbered lemvo accounts take every non-zero code of both sets.
bool IsLemvoCode(int code) { return Contains(kPaymentCodes, code) || Contains(kCollectionCodes, code); }

// Whether a home-bank record of this agenda and type can pass every rule
// when the header gives it this turnover code.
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

// Account groups (digits 4-5) that the agenda digit of deposit, lemvo and
// loan accounts admits.
std::vector<int> DepositGroups() {
    std::vector<int> groups = {1, 3, 10, 11, 12, 13, 14, 15, 18};
    for (int g = 71; g <= 87; ++g) groups.push_back(g);
    return groups;
}
const std::vector<int> kDepositGroups = DepositGroups();
const std::vector<int> kLoanGroups = {49, 50, 51, 52, 53, 61, 63, 68, 73, 74, 75, 78};

// Districts (digits 8-9) in which every agenda digit but 4, 8 and 9 may
// pay, and 2, 3 and 5 may collect.
std::vector<int> OrdinaryDistricts(std::initializer_list<int> extra) {
    std::vector<int> d = {1, 2};
    for (int i = 4; i <= 84; ++i) {
        if (i != 64 && i != 77) d.push_back(i);
    }
    d.insert(d.end(), extra);
    return d;
}
const std::vector<int> kDepositDistricts = OrdinaryDistricts({});
const std::vector<int> kLemvoDistricts = OrdinaryDistricts({93, 98});
const std::vector<int> kCurrentDistricts = OrdinaryDistricts({3, 93, 98, 99});
const std::vector<int> kLoanDistricts = OrdinaryDistricts({98});

constexpr std::array<int, 10> kAccountWeights = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
constexpr std::array<int, 6> kPrefixWeights = {10, 5, 8, 4, 2, 1};
constexpr std::array<int, 10> kSymbolWeights = {1, 3, 7, 1, 3, 7, 1, 3, 7, 1};

// Digit 7 of an account number carries no meaning; it is the check digit.
// Its weight 8 has the inverse 7 modulo 11.
constexpr int kAccountCheckIndex = 6;
constexpr int kInverseOfEight = 7;

// Sets the check digit of an account number; false when the sum would need
// a "digit" 10.
bool SetAccountCheckDigit(int* d) {
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        if (i != kAccountCheckIndex) sum += kAccountWeights[i] * d[i];
    }
    const int check = ((11 - sum % 11) % 11) * kInverseOfEight % 11;
    if (check == 10) return false;
    d[kAccountCheckIndex] = check;
    return true;
}

bool AllZero(const int* d, int n) {
    return std::all_of(d, d + n, [](int x) { return x == 0; });
}

void PutTwoDigits(int* d, int value) {
    d[0] = value / 10;
    d[1] = value % 10;
}

// The account number of a home-bank client of the given agenda.
void MakeHomeAccount(Random& rnd, int agenda, int* d) {
    for (;;) {
        rnd.Digits(d, 10);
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
        if (SetAccountCheckDigit(d) && !AllZero(d, 10)) return;
    }
}

// Any account number that passes the modulo-11 test and is not zero.
void MakeAnyAccount(Random& rnd, int* d) {
    for (;;) {
        rnd.Digits(d, 10);
        const int lead = static_cast<int>(rnd.Below(5));
        for (int i = 0; i < lead; ++i) d[i] = 0;
        if (SetAccountCheckDigit(d) && !AllZero(d, 10)) return;
    }
}

// A prefix that passes the modulo-11 test; the last digit (weight 1) is the
// check digit. Half of them are 000000.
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
        if (!std::equal(d, d + 6, symbols)) return;
    }
}

// A specific symbol that passes the modulo-10 test and is not zero; with
// lemvo its first three digits are 0.
void MakeCheckedSymbol(Random& rnd, bool lemvo, int* d) {
    for (;;) {
        rnd.Digits(d, 10);
        const int lead = std::max(lemvo ? 3 : 0, static_cast<int>(rnd.Below(9)));
        for (int i = 0; i < lead; ++i) d[i] = 0;
        int sum = 0;
        for (int i = 0; i < 9; ++i) sum += kSymbolWeights[i] * d[i];
        d[9] = (10 - sum % 10) % 10;
        if (!AllZero(d, 10)) return;
    }
}

bool IsForbiddenConstantSymbol(int value, bool homeBank) {
    if (Contains({5, 6, 51, 1178, 2178, 3178}, value)) return true;
    return homeBank && Contains({178, 498, 598, 898}, value);
}

// ---------------------------------------------------------------------------
// Texts in CP852.

// The Czech letters of the texts below, UTF-8 and their CP852 bytes; all of
// them are letters the check admits in names and texts.
constexpr std::pair<std::string_view, unsigned char> kCp852Letters[] = {
    {"Á", 0xB5}, {"Č", 0xAC}, {"Ď", 0xD2}, {"É", 0x90}, {"Ě", 0xB7}, {"Í", 0xD6}, {"Ň", 0xD5}, {"Ó", 0xE0}, {"Ř", 0xFC},
    {"Š", 0xE6}, {"Ť", 0x9B}, {"Ú", 0xE9}, {"Ů", 0xDE}, {"Ý", 0xED}, {"Ž", 0xA6}, {"á", 0xA0}, {"č", 0x9F}, {"ď", 0xD4},
    {"é", 0x82}, {"ě", 0xD8}, {"í", 0xA1}, {"ň", 0xE5}, {"ó", 0xA2}, {"ř", 0xFD}, {"š", 0xE7}, {"ť", 0x9C}, {"ú", 0xA3},
    {"ů", 0x85}, {"ý", 0xEC}, {"ž", 0xA7}, {"ö", 0x94}, {"ü", 0x81}, {"ä", 0x84},
};

std::string ToCp852(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        bool found = false;
        for (const auto& [letter, byte] : kCp852Letters) {
            if (utf8.substr(i, letter.size()) == letter) {
                out += static_cast<char>(byte);
                i += letter.size();
                found = true;
                break;
            }
        }
        if (!found) throw std::logic_error("letter without a CP852 byte in a generator text");
    }
    return out;
}

std::vector<std::string> ToCp852All(std::initializer_list<std::string_view> texts) {
    std::vector<std::string> out;
    for (std::string_view t : texts) out.push_back(ToCp852(t));
    return out;
}

// Company names, at most 20 characters.
const std::vector<std::string> kCompanyNames = ToCp852All({
    "ŠKODA STROJÍRNY",
    "Pekárna U Mlýna",
    "ZELENINA DVOŘÁK",
    "Stavby Čech s.r.o.",
    "ŽELEZÁŘSTVÍ NOVÁK",
    "Mlékárna Ústí a.s.",
    "TĚŽBA ŠTĚRKU, k.s.",
    "Účetnictví Růžička",
    "DŘEVO-ŤUKAL",
    "Nábytek Ďurica",
    "Lázně Bělohrad",
    "Müller & Söhne",
    "Q",
    "Rybářství Třeboň",
});

// Words of the text lines; a text line holds at most 17 characters after
// its tag.
const std::vector<std::string> kTextWords = ToCp852All({
    "MZDA",
    "NÁJEMNÉ",
    "FAKTURA",
    "ZÁLOHA",
    "POJIŠTĚNÍ",
    "SPLÁTKA ÚVĚRU",
    "Elektřina",
    "Vodné a stočné",
    "DOPRAVA",
    "Příspěvek",
    "ODMĚNA",
    "Nákup zboží",
    "DPH",
    "Úrok",
    "Členský poplatek",
    "VRATKA",
    "Služby 1/2",
    "Oprava č. 7",
});

// ---------------------------------------------------------------------------
// The output buffer: records are put together in place and handed to the
// sink a mebibyte at a time.

// The sum of the bytes modulo 65536, eight bytes at a time: the even and
// the odd bytes of each word are added in four 16-bit lanes, which are
// folded before they can overflow.
std::uint32_t ByteSum(const char* data, std::size_t n) {
    constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
    constexpr std::size_t kWordsPerFold = 128;  // 128 * 2 * 255 < 65536
    std::uint64_t total = 0;
    std::size_t i = 0;
    while (n - i >= 8) {
        std::uint64_t lanes = 0;
        for (std::size_t w = 0; w < kWordsPerFold && n - i >= 8; ++w, i += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            lanes += (word & kLowBytes) + ((word >> 8) & kLowBytes);
        }
        total += (lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48);
    }
    for (; i < n; ++i) total += static_cast<unsigned char>(data[i]);
    return static_cast<std::uint32_t>(total);
}

class Buffer {
public:
    static constexpr std::size_t kBlock = 1u << 20;
    static constexpr std::size_t kMaxRecordBytes = 256;

    explicit Buffer(ByteSink& sink) : m_sink(sink), m_data(kBlock + kMaxRecordBytes) {}

    // Room for one line group (a record and its lines, or a header).
    char* Reserve() {
        if (m_used >= kBlock) Flush();
        return m_data.data() + m_used;
    }
    void Commit(char* end) { m_used = static_cast<std::size_t>(end - m_data.data()); }

    void Flush() {
        if (m_used == 0) return;
        m_checksum = static_cast<std::uint16_t>(m_checksum + ByteSum(m_data.data(), m_used));
        m_bytes += m_used;
        m_sink.Write(std::string_view(m_data.data(), m_used));
        m_used = 0;
    }

    std::uint64_t Bytes() const { return m_bytes; }
    std::uint16_t Checksum() const { return m_checksum; }

private:
    ByteSink& m_sink;
    std::vector<char> m_data;
    std::size_t m_used = 0;
    std::uint64_t m_bytes = 0;
    std::uint16_t m_checksum = 0;
};

template <int N>
char* PutDigits(char* p, const int* d) {
    for (int i = 0; i < N; ++i) p[i] = static_cast<char>('0' + d[i]);
    return p + N;
}

// A tag or other text known at compile time.
template <std::size_t N>
char* PutTag(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

// "00" to "99", for writing numbers two digits at a time.
constexpr std::array<char, 200> MakeDigitPairs() {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}
constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

// A value of at most Width digits, zero-filled on the left. The width is
// fixed at compile time so that the loop unrolls into a few multiplications.
template <int Width>
char* PutNumber(char* p, std::int64_t value) {
    auto v = static_cast<std::uint64_t>(value);
    int i = Width;
    while (i >= 2) {
        const auto pair = static_cast<std::size_t>(v % 100);
        v /= 100;
        i -= 2;
        p[i] = kDigitPairs[2 * pair];
        p[i + 1] = kDigitPairs[2 * pair + 1];
    }
    if (i == 1) p[0] = static_cast<char>('0' + v % 10);
    return p + Width;
}

char* PutText(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// ---------------------------------------------------------------------------
// Dates.

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
}

void CheckToday(const LocalDate& today) {
    if (today.year < 2000 || today.year > 2099 || today.month < 1 || today.month > 12 || today.day < 1 ||
        today.day > DaysInMonth(today.year, today.month)) {
        throw std::invalid_argument("today must be a real date of the years 2000 to 2099");
    }
}

// ---------------------------------------------------------------------------
// The plan of one file: everything decided before the first record.

struct Combo {
    int type;
    int agendaNumber;  // 1..13, or kOtherBank
};

struct Plan {
    int paymentCode = 0;
    int collectionCode = 0;
    std::array<int, 10> pooling{};
    std::array<int, 6> poolingPrefix{};
    bool exempt = false;
    int periodYear = 0;
    int periodMonth = 0;
    int periodDays = 0;
    std::int64_t maxAmount = 0;
    std::vector<Combo> combos;       // every kind of record the file can hold
    std::vector<Combo> payments;     // the combos of type 11
    std::vector<Combo> collections;  // the combos of type 32
};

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

std::string DigitsText(const int* d, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + d[i]);
    return s;
}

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

    int month = o.today.month + o.periodOffset;
    int year = o.today.year;
    if (month == 0) {
        month = 12;
        --year;
    } else if (month == 13) {
        month = 1;
        ++year;
    }
    if (year < 2000 || year > 2099) throw std::invalid_argument("the period leaves the years 2000 to 2099");
    plan.periodYear = year;
    plan.periodMonth = month;
    plan.periodDays = DaysInMonth(year, month);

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

// ---------------------------------------------------------------------------
// Writing.

class FileWriter {
public:
    FileWriter(const GenOptions& o, ByteSink& sink)
        : m_o(o), m_rnd(0x4C6F7276696Bull ^ (static_cast<std::uint64_t>(o.seed) << 17)), m_buf(sink) {}

    GenSummary Run() {
        m_plan = MakePlan(m_o, m_rnd);
        m_amountDigits = 1;
        for (std::int64_t v = m_plan.maxAmount; v >= 10; v /= 10) ++m_amountDigits;
        m_order = m_plan.combos;
        for (std::size_t i = m_order.size(); i > 1; --i) {
            std::swap(m_order[i - 1], m_order[m_rnd.Below(static_cast<std::uint32_t>(i))]);
        }

        WriteHeader();
        for (std::int64_t i = 0; i < m_o.records; ++i) WriteRecord(i);
        WriteTrailer();
        m_buf.Flush();
        m_sum.bytes = m_buf.Bytes();
        m_sum.checksum = m_buf.Checksum();
        return m_sum;
    }

private:
    char* EndLine(char* p) {
        ++m_sum.lines;
        return PutLineEnd(p);
    }

    char* PutLineEnd(char* p) const {
        *p++ = '\r';
        if (!m_o.crOnly) *p++ = '\n';
        return p;
    }

    void WriteHeader() {
        char* p = m_buf.Reserve();
        const LocalDate& t = m_o.today;
        p = PutTag(p, "UZ:");
        *p++ = m_rnd.OneIn(2) ? 'A' : 'N';
        p = PutDigits<6>(p, m_plan.poolingPrefix.data());
        p = PutDigits<10>(p, m_plan.pooling.data());
        char* seq = p;
        p = PutNumber<4>(p, m_rnd.Between(1, 9999));
        char* created = p;
        p = PutNumber<2>(p, t.year % 100);
        p = PutNumber<2>(p, t.month);
        p = PutNumber<2>(p, t.day);
        char* period = p;
        p = PutNumber<2>(p, m_plan.periodYear % 100);
        p = PutNumber<2>(p, m_plan.periodMonth);
        p = PutNumber<5>(p, m_rnd.Between(0, 99999));
        p = PutNumber<2>(p, m_plan.paymentCode);
        p = PutNumber<2>(p, m_plan.collectionCode);
        p = EndLine(p);

        m_sum.poolingAccount = DigitsText(m_plan.pooling.data(), 10);
        m_sum.fileSeqNo.assign(seq, 4);
        m_sum.creationDate.assign(created, 6);
        m_sum.period.assign(period, 4);
        m_sum.paymentTurnoverCode = m_plan.paymentCode;
        m_sum.collectionTurnoverCode = m_plan.collectionCode;

        // The company-name line; the name may stand between spaces, which
        // the check trims.
        std::string name = m_rnd.Pick(kCompanyNames);
        m_sum.companyName = name;
        if (name.size() <= 18 && m_rnd.OneIn(4)) name = " " + name + " ";
        p = PutTag(p, "NP:");
        p = PutText(p, name);
        p = EndLine(p);
        m_buf.Commit(p);
    }

    Combo ChooseCombo(std::int64_t i) {
        if (i < static_cast<std::int64_t>(m_order.size())) return m_order[static_cast<std::size_t>(i)];
        Combo c = m_rnd.Pick(m_plan.combos);
        // Neither type may exceed the seven digits of the trailer's counts.
        const RecapTotals& all = m_sum.totAll;
        if (c.type == kTypePayment && all.nCount11 >= kMaxCountPerType) c = m_rnd.Pick(m_plan.collections);
        if (c.type == kTypeCollection && all.nCount32 >= kMaxCountPerType) c = m_rnd.Pick(m_plan.payments);
        return c;
    }

    std::int64_t ChooseAmount() {
        // Magnitudes are spread evenly: as many amounts of one digit as of ten.
        const int digits = 1 + static_cast<int>(m_rnd.Below(static_cast<std::uint32_t>(m_amountDigits)));
        std::int64_t lo = 1;
        for (int k = 1; k < digits; ++k) lo *= 10;
        const std::int64_t hi = std::min(lo * 10 - 1, m_plan.maxAmount);
        return m_rnd.Between(std::min(lo, hi), hi);
    }

    // The specific symbol of the transaction record.
    void ChooseSpecificSymbol(int agenda, int* d) {
        const bool checked = agenda == 1 || agenda == 2 || agenda == 10;
        if (checked && !(m_plan.exempt && m_rnd.OneIn(2))) {
            MakeCheckedSymbol(m_rnd, agenda == 2, d);
            return;
        }
        // Free symbols; for a lemvo account the three leading zeros remain
        // even under the exemption.
        m_rnd.Digits(d, 10);
        const int lead = static_cast<int>(m_rnd.Below(11));
        for (int i = 0; i < lead; ++i) d[i] = 0;
        if (agenda == 2) d[0] = d[1] = d[2] = 0;
    }

    void WriteRecord(std::int64_t index) {
        const Combo c = ChooseCombo(index);
        const bool home = c.agendaNumber != kOtherBank;

        const std::int64_t amount = ChooseAmount();
        const int day = 1 + static_cast<int>(m_rnd.Below(static_cast<std::uint32_t>(m_plan.periodDays)));

        int prefix[6];
        int account[10];
        if (c.agendaNumber == 11) {
            for (int i = 0; i < 6; ++i) prefix[i] = kSymbolsPrefix[i] - '0';
        } else if (home && c.agendaNumber <= 4) {
            std::fill(prefix, prefix + 6, 0);  // deposit and lemvo accounts have none
        } else {
            MakePrefix(m_rnd, prefix);
        }
        if (home) {
            MakeHomeAccount(m_rnd, c.agendaNumber, account);
        } else {
            MakeAnyAccount(m_rnd, account);
        }
        int symbol[10];
        ChooseSpecificSymbol(home ? c.agendaNumber : 0, symbol);
        int constant = 0;
        do {
            constant = static_cast<int>(m_rnd.Below(10000));
        } while (IsForbiddenConstantSymbol(constant, home));
        const std::int64_t bankCode = home ? 450 : OtherBankCode();

        // Faults go into fixed records, the file otherwise unchanged.
        const std::int64_t last = m_o.records - 1;
        const bool badAmount = (m_o.faults & kFaultAmountDigit) && index == 0;
        const bool badAccount = (m_o.faults & kFaultAccountMod11) && index == std::min<std::int64_t>(1, last);
        const bool badConstant = (m_o.faults & kFaultConstantSymbol) && index == std::min<std::int64_t>(2, last);
        const bool badText = (m_o.faults & kFaultTextByte) && index == std::min<std::int64_t>(3, last);

        char* p = m_buf.Reserve();
        p = PutTag(p, "BZ:");
        p = PutNumber<2>(p, c.type);
        char* amountField = p;
        p = PutNumber<15>(p, amount);
        if (badAmount) amountField[7] = 'O';
        p = PutNumber<2>(p, m_plan.periodYear % 100);
        p = PutNumber<2>(p, m_plan.periodMonth);
        char* dateField = p;
        p = PutNumber<2>(p, day);
        p = PutNumber<7>(p, bankCode);
        p = PutDigits<6>(p, prefix);
        char* accountField = p;
        p = PutDigits<10>(p, account);
        if (badAccount) {
            char& check = accountField[kAccountCheckIndex];
            check = static_cast<char>('0' + (check - '0' + 1) % 10);
        }
        p = PutDigits<10>(p, symbol);
        p = PutNumber<4>(p, badConstant ? 1178 : constant);
        p = EndLine(p);

        // The text line: one or two words, at most 17 characters.
        p = PutTag(p, "TE:");
        char* text = p;
        std::string_view word = m_rnd.Pick(kTextWords);
        p = PutText(p, word);
        if (word.size() <= 12 && m_rnd.OneIn(2)) {
            *p++ = ' ';
            p = PutNumber<4>(p, m_rnd.Below(10000));
        }
        if (badText) text[0] = '\t';
        p = EndLine(p);

        if (m_o.symbolLines) {
            // Each symbol line is written in full and then kept or not, so
            // that the coin toss costs no jump.
            for (const char* tag : {"VK:", "VS:", "SS:"}) {
                const std::uint32_t toss = m_rnd.Below(20);
                const bool present = toss & 1;
                const int len = 1 + static_cast<int>(toss >> 1);  // 1 to 10 digits
                int digits[10];
                m_rnd.Digits(digits, 10);
                std::memcpy(p, tag, 3);
                char* q = PutDigits<10>(p + 3, digits) - (10 - len);
                q = PutLineEnd(q);
                p = present ? q : p;
                m_sum.lines += present;
            }
        }
        m_buf.Commit(p);

        AddTo(m_sum.totAll, c.type, amount);
        AddTo(m_sum.rows[static_cast<std::size_t>(RowOfAgenda(c.agendaNumber))], c.type, amount);
        if (home) ++m_sum.agendaRecords[static_cast<std::size_t>(c.agendaNumber)];
        if (index == last) {
            m_sum.lastTransactionDate.assign(dateField - 4, 6);
        }
    }

    std::int64_t OtherBankCode() {
        for (;;) {
            // Mostly the four-digit codes of the clearing, now and then a
            // code that uses all seven digits.
            const std::int64_t code = m_rnd.OneIn(8) ? m_rnd.Between(0, 9'999'999) : m_rnd.Between(1, 9999);
            if (code != 450) return code;
        }
    }

    static void AddTo(RecapTotals& t, int type, std::int64_t amount) {
        if (type == kTypePayment) {
            ++t.nCount11;
            t.llSum11 += amount;
        } else {
            ++t.nCount32;
            t.llSum32 += amount;
        }
    }

    void WriteTrailer() {
        const RecapTotals& all = m_sum.totAll;
        std::int64_t sum11 = all.llSum11;
        std::int64_t sum32 = all.llSum32;
        if (m_o.faults & kFaultTrailerSum) {
            std::int64_t& spoilt = all.nCount11 > 0 ? sum11 : sum32;
            spoilt += spoilt + 100 <= kMaxTrailerSum ? 100 : -100;
        }
        char* p = m_buf.Reserve();
        p = PutTag(p, "KZ:");
        p = PutNumber<7>(p, all.nCount11);
        p = PutNumber<15>(p, sum11);
        p = PutNumber<7>(p, all.nCount32);
        p = PutNumber<15>(p, sum32);
        p = EndLine(p);
        m_buf.Commit(p);
    }

    const GenOptions& m_o;
    Random m_rnd;
    Buffer m_buf;
    Plan m_plan;
    std::vector<Combo> m_order;  // the first records: every combo once
    int m_amountDigits = 1;
    GenSummary m_sum;
};

// ---------------------------------------------------------------------------
// Sinks.

class StringSink : public ByteSink {
public:
    explicit StringSink(std::string& out) : m_out(out) {}
    void Write(std::string_view bytes) override { m_out.append(bytes); }

private:
    std::string& m_out;
};

class NullSink : public ByteSink {
public:
    void Write(std::string_view) override {}
};

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

class FdSink : public ByteSink {
public:
    explicit FdSink(int fd) : m_fd(fd) {}
    void Write(std::string_view bytes) override { WriteAll(m_fd, bytes); }

private:
    int m_fd;
};

class StdioSink : public ByteSink {
public:
    explicit StdioSink(std::FILE* file) : m_file(file) {}
    void Write(std::string_view bytes) override {
        if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) {
            throw std::system_error(errno ? errno : EIO, std::generic_category(), "fwrite");
        }
    }

private:
    std::FILE* m_file;
};

// Hands the bytes to one descriptor per volume, switching at the cuts.
class VolumeSink : public ByteSink {
public:
    VolumeSink(const std::vector<int>& fds, std::vector<std::uint64_t> cuts) : m_fds(fds), m_cuts(std::move(cuts)) {}

    void Write(std::string_view bytes) override {
        while (!bytes.empty()) {
            std::size_t n = bytes.size();
            if (m_volume < m_cuts.size()) {
                n = static_cast<std::size_t>(std::min<std::uint64_t>(n, m_cuts[m_volume] - m_pos));
            }
            WriteAll(m_fds[m_volume], bytes.substr(0, n));
            bytes.remove_prefix(n);
            m_pos += n;
            while (m_volume < m_cuts.size() && m_pos == m_cuts[m_volume]) ++m_volume;
        }
    }

private:
    const std::vector<int>& m_fds;
    std::vector<std::uint64_t> m_cuts;
    std::size_t m_volume = 0;
    std::uint64_t m_pos = 0;
};

}  // namespace

void CheckOptions(const GenOptions& options) {
    Random rnd(options.seed);
    MakePlan(options, rnd);
}

GenSummary Generate(const GenOptions& options, ByteSink& sink) {
    FileWriter writer(options, sink);
    return writer.Run();
}

std::string GenerateDataFile(const GenOptions& options, GenSummary& summary) {
    std::string out;
    if (options.records > 0 && options.records < 50'000'000) {
        out.reserve(static_cast<std::size_t>(options.records) * 120 + 128);
    }
    StringSink sink(out);
    summary = Generate(options, sink);
    return out;
}

std::string GenerateDataFile(const GenOptions& options) {
    GenSummary summary;
    return GenerateDataFile(options, summary);
}

GenSummary WriteDataFile(const GenOptions& options, int fd) {
    FdSink sink(fd);
    return Generate(options, sink);
}

GenSummary WriteDataFile(const GenOptions& options, std::FILE* file) {
    StdioSink sink(file);
    GenSummary summary = Generate(options, sink);
    if (std::fflush(file) != 0) throw std::system_error(errno, std::generic_category(), "fflush");
    return summary;
}

GenSummary MeasureDataFile(const GenOptions& options) {
    NullSink sink;
    return Generate(options, sink);
}

std::vector<std::uint64_t> ChooseVolumeCuts(std::uint64_t sizeValue, int volumeCount, std::uint32_t seed,
                                            const std::function<bool(std::uint64_t)>& isBadCut) {
    if (volumeCount < 1) throw std::invalid_argument("at least one volume");
    const auto n = static_cast<std::uint64_t>(volumeCount);
    if (n > sizeValue) throw std::invalid_argument("more volumes than bytes");
    Random rnd(0x566F6C756D65ull ^ seed);
    std::vector<std::uint64_t> cuts;
    std::uint64_t prev = 0;
    const std::uint64_t part = sizeValue / n;
    for (std::uint64_t k = 1; k < n; ++k) {
        // Room for the volumes still to come, one byte each at least.
        const std::uint64_t lo = prev + 1;
        const std::uint64_t hi = sizeValue - (n - k);
        const std::uint64_t jitter = part / 4;
        std::uint64_t cut = k * sizeValue / n;
        if (jitter > 0) cut = cut - jitter + rnd.Next() % (2 * jitter + 1);
        cut = std::clamp(cut, lo, hi);
        // Step aside from a bad place, first backwards, then forwards.
        std::uint64_t good = cut;
        while (good >= lo && isBadCut(good)) --good;
        if (good < lo) {
            good = cut;
            while (good <= hi && isBadCut(good)) ++good;
            if (good > hi) throw std::invalid_argument("no place to cut the volumes");
        }
        cuts.push_back(good);
        prev = good;
    }
    return cuts;
}

std::vector<std::string> SplitIntoVolumes(const std::string& bytes, int volumeCount, std::uint32_t seed) {
    // A cut is bad when the data up to it would already pass the end test
    // of the volume assembly, which would then stop asking for volumes.
    const auto isBadCut = [&bytes](std::uint64_t cut) {
        if (cut < kEndTestBytes) return false;
        return EndsWithTrailer(std::string_view(bytes).substr(cut - kEndTestBytes, kEndTestBytes));
    };
    const std::vector<std::uint64_t> cuts = ChooseVolumeCuts(bytes.size(), volumeCount, seed, isBadCut);
    std::vector<std::string> volumes;
    std::uint64_t from = 0;
    for (std::uint64_t cut : cuts) {
        volumes.push_back(bytes.substr(from, cut - from));
        from = cut;
    }
    volumes.push_back(bytes.substr(from));
    return volumes;
}

GenSummary WriteDataFileVolumes(const GenOptions& options, const std::vector<int>& fds, std::uint32_t seed) {
    if (fds.size() == 1) return WriteDataFile(options, fds[0]);  // nothing to cut
    const GenSummary measured = MeasureDataFile(options);
    const std::uint64_t size = measured.bytes;
    // A generated file holds one trailer, its last line; the only place
    // where the joined data could look complete too early is between the
    // trailer's CR and its LF.
    const bool crLf = !options.crOnly;
    const auto isBadCut = [size, crLf](std::uint64_t cut) { return crLf && cut + 1 == size; };
    VolumeSink sink(fds, ChooseVolumeCuts(size, static_cast<int>(fds.size()), seed, isBadCut));
    return Generate(options, sink);
}

}  // namespace lorvik::gen
