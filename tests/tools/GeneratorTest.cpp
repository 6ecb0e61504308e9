// Files of the generator, judged by the check itself: no error on the day
// they are made for, the header values and totals the generator promised,
// every kind of account that the header's turnover codes admit, and exactly
// the faults that were asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

#include "rules/AccountTables.h"
#include "rules/FieldChecks.h"
#include "tests/tools/GenCheck.h"

namespace lorvik::test {
namespace {

using gen::GenOptions;
using gen::GenSummary;
using gen::kAutoCode;

struct ValidCase {
    const char* name;
    LocalDate today;
    int periodOffset = 0;
    int payment = kAutoCode;
    int collection = kAutoCode;
    const char* pooling = "";
    bool crOnly = false;
    bool symbolLines = true;
    bool homeBank = true;
    bool otherBanks = true;
    std::int64_t records = 60;
    std::int64_t maxAmount = 0;
};

void PrintTo(const ValidCase& c, std::ostream* os) { *os << c.name; }

GenOptions OptionsOf(const ValidCase& c, std::uint32_t seed) {
    GenOptions o;
    o.today = c.today;
    o.records = c.records;
    o.crOnly = c.crOnly;
    o.symbolLines = c.symbolLines;
    o.homeBank = c.homeBank;
    o.otherBanks = c.otherBanks;
    o.seed = seed;
    o.periodOffset = c.periodOffset;
    o.paymentTurnoverCode = c.payment;
    o.collectionTurnoverCode = c.collection;
    o.poolingAccount = c.pooling;
    o.maxAmount = c.maxAmount;
    return o;
}

const ValidCase kValidCases[] = {
    {.name = "MidJanuary", .today = {2025, 1, 15}},
    {.name = "FirstOfJanuary", .today = {2025, 1, 1}},
    {.name = "YearEnd", .today = {2024, 12, 31}},
    {.name = "LeapDay", .today = {2024, 2, 29}},
    {.name = "LeapDayOf2000", .today = {2000, 2, 29}},
    {.name = "FebruaryOfCommonYear", .today = {2025, 2, 28}},
    {.name = "LastDayOf2099", .today = {2099, 12, 31}},
    {.name = "LastMonthAcrossYearEnd", .today = {2025, 1, 10}, .periodOffset = -1},
    {.name = "NextMonthAcrossYearEnd", .today = {2024, 12, 31}, .periodOffset = 1},
    {.name = "NextMonthIsFebruaryOfLeapYear", .today = {2028, 1, 31}, .periodOffset = 1},
    {.name = "CrOnly", .today = {2025, 3, 31}, .crOnly = true},
    {.name = "NoSymbolLines", .today = {2025, 6, 30}, .symbolLines = false},
    {.name = "HomeBankOnly", .today = {2025, 5, 5}, .otherBanks = false},
    {.name = "OtherBanksOnly", .today = {2025, 5, 5}, .homeBank = false},
    {.name = "DepositCode65", .today = {2025, 9, 1}, .payment = 65, .collection = 0},
    {.name = "PaymentsAndCollections", .today = {2025, 9, 1}, .payment = 31, .collection = 41},
    {.name = "CollectionsOnly", .today = {2025, 9, 1}, .payment = 0, .collection = 58},
    {.name = "PoolingAccountWithCode63", .today = {2025, 9, 1}, .pooling = "0204067311"},
    {.name = "SymbolExemption", .today = {2025, 9, 1}, .payment = 65, .collection = 0,
     .pooling = "0207046321", .records = 150},
    {.name = "AmountsNearTheTrailerLimit", .today = {2025, 9, 1}, .records = 50,
     .maxAmount = gen::kMaxTrailerSum / 50},
    {.name = "SingleRecord", .today = {2025, 9, 1}, .records = 1},
};

class GeneratorValidFile : public testing::TestWithParam<ValidCase> {};

TEST_P(GeneratorValidFile, PassesTheCheckWithTheTotalsItWrote) {
    const ValidCase& c = GetParam();
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GenSummary summary;
        const std::string bytes = gen::GenerateDataFile(OptionsOf(c, seed), summary);
        const CheckOutcome out = CheckBytes(bytes, c.today);

        EXPECT_TRUE(out.faults.empty()) << Cp1250ToUtf8(out.protocol);
        EXPECT_EQ(out.protocol.find("Opravte si"), std::string::npos);
        EXPECT_TRUE(EndsWith(out.protocol, ExpectedProtocolTail(summary)))
            << "protocol:\n" << Cp1250ToUtf8(out.protocol) << "\nexpected tail:\n"
            << Cp1250ToUtf8(ExpectedProtocolTail(summary));
        EXPECT_EQ(out.totAll.nCount11, summary.totAll.nCount11);
        EXPECT_EQ(out.totAll.nCount32, summary.totAll.nCount32);
        EXPECT_EQ(out.totAll.llSum11, summary.totAll.llSum11);
        EXPECT_EQ(out.totAll.llSum32, summary.totAll.llSum32);
        EXPECT_EQ(summary.totAll.nCount11 + summary.totAll.nCount32, c.records);
        EXPECT_EQ(summary.bytes, bytes.size());
        EXPECT_EQ(summary.checksum, ByteSum(bytes));

        // Last month is accepted with its notice; otherwise nothing is said.
        if (c.periodOffset == -1) {
            ASSERT_EQ(out.boxes.size(), 1u);
            EXPECT_EQ(out.boxes[0], W("Soubor je z minulého měsíce. Přesto bude zpracován."));
        } else {
            EXPECT_TRUE(out.boxes.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneratorValidFile, testing::ValuesIn(kValidCases),
                         [](const testing::TestParamInfo<ValidCase>& info) { return info.param.name; });

TEST(GeneratorAmounts, ReachTheRangeTheyAreAllowed) {
    // Without this the case near the trailer's limit would not show that
    // sums of many digits are written and compared right.
    const auto* c = std::find_if(std::begin(kValidCases), std::end(kValidCases), [](const ValidCase& v) {
        return std::string_view(v.name) == "AmountsNearTheTrailerLimit";
    });
    ASSERT_NE(c, std::end(kValidCases));
    const GenOptions o = OptionsOf(*c, 3);
    const GenSummary s = gen::MeasureDataFile(o);
    EXPECT_GT(s.totAll.llSum11 + s.totAll.llSum32, 1'000'000'000'000LL);
    EXPECT_LE(s.totAll.llSum11, gen::kMaxTrailerSum);
    EXPECT_LE(s.totAll.llSum32, gen::kMaxTrailerSum);
}

// ---------------------------------------------------------------------------
// Which kinds of records a file holds.

struct RecordKind {
    int type;
    int agendaNumber;  // -1 for a client of another bank
    bool operator<(const RecordKind& o) const {
        return std::tie(type, agendaNumber) < std::tie(o.type, o.agendaNumber);
    }
    bool operator==(const RecordKind& o) const = default;
};

struct ParsedRecord {
    RecordKind kind;
    std::string specificSymbol;
};

std::vector<ParsedRecord> ParseRecords(const std::string& bytes) {
    std::vector<ParsedRecord> records;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\r', pos);
        if (end == std::string::npos) end = bytes.size();
        const std::string_view line = std::string_view(bytes).substr(pos, end - pos);
        if (line.substr(0, 3) == "BZ:") {
            const std::string_view bank = line.substr(26, 7);
            const std::string_view prefix = line.substr(33, 6);
            const std::string_view account = line.substr(39, 10);
            const int type = std::stoi(std::string(line.substr(3, 2)));
            const int agenda = bank == kHomeBankCode ? DeriveAgenda(prefix, account, bank) : -1;
            records.push_back({{type, agenda}, std::string(line.substr(49, 10))});
        }
        pos = end + 1;
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    return records;
}

std::set<RecordKind> KindsOf(const std::string& bytes) {
    std::set<RecordKind> kinds;
    for (const ParsedRecord& r : ParseRecords(bytes)) kinds.insert(r.kind);
    return kinds;
}

std::set<RecordKind> Kinds(int type, std::initializer_list<int> agendas) {
    std::set<RecordKind> kinds;
    for (int a : agendas) kinds.insert({type, a});
    return kinds;
}

std::set<RecordKind> Union(std::set<RecordKind> a, const std::set<RecordKind>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

struct CoverageCase {
    const char* name;
    int payment;
    int collection;
    const char* pooling;
    std::set<RecordKind> expected;  // home-bank kinds, and -1 for other banks
};

TEST(GeneratorCoverage, EveryAgendaThatTheCodesAdmitAppears) {
    // Code 65 is the only one deposit accounts (1, 3) and the loans of
    // agenda 10 admit, and it forbids collections; other payment codes serve
    // lemvo accounts and collections; 63 (of its own pooling account) serves
    // neither deposit nor lemvo accounts.
    const CoverageCase cases[] = {
        {"code 65", 65, 0, "",
         Kinds(11, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, -1})},
        {"codes 31 and 41", 31, 41, "",
         Union(Kinds(11, {2, 4, 5, 6, 7, 8, 9, 11, 12, 13, -1}), Kinds(32, {2, 4, 5, 11, 12, -1}))},
        {"codes 68 and 00", 68, 0, "", Kinds(11, {2, 4, 5, 6, 7, 8, 9, 11, 12, 13, -1})},
        {"codes 00 and 27", 0, 27, "", Kinds(32, {2, 4, 5, 11, 12, -1})},
        {"pooling account 0204067311", kAutoCode, kAutoCode, "0204067311",
         Kinds(11, {5, 6, 7, 8, 9, 11, 12, 13, -1})},
    };
    for (const CoverageCase& c : cases) {
        SCOPED_TRACE(c.name);
        GenOptions o;
        o.today = {2025, 4, 10};
        o.records = 40;
        o.paymentTurnoverCode = c.payment;
        o.collectionTurnoverCode = c.collection;
        o.poolingAccount = c.pooling;
        for (std::uint32_t seed : {1u, 77u}) {
            o.seed = seed;
            GenSummary summary;
            const std::string bytes = gen::GenerateDataFile(o, summary);
            EXPECT_EQ(KindsOf(bytes), c.expected);
            EXPECT_TRUE(CheckBytes(bytes, o.today).faults.empty());

            std::array<std::int64_t, 14> perAgenda{};
            for (const ParsedRecord& r : ParseRecords(bytes)) {
                if (r.kind.agendaNumber >= 0) ++perAgenda[static_cast<std::size_t>(r.kind.agendaNumber)];
            }
            EXPECT_EQ(summary.agendaRecords, perAgenda);
        }
    }
}

TEST(GeneratorCoverage, BankChoiceKeepsToItsSide) {
    GenOptions o;
    o.today = {2025, 4, 10};
    o.records = 50;
    o.paymentTurnoverCode = 31;
    o.collectionTurnoverCode = 41;
    o.otherBanks = false;
    for (const RecordKind& k : KindsOf(gen::GenerateDataFile(o))) EXPECT_NE(k.agendaNumber, -1);
    o.otherBanks = true;
    o.homeBank = false;
    EXPECT_EQ(KindsOf(gen::GenerateDataFile(o)), Union(Kinds(11, {-1}), Kinds(32, {-1})));
}

TEST(GeneratorCoverage, SymbolExemptionIsUsedForDepositAndLoanAccounts) {
    // Under pooling account 0207046321 the generator also writes specific
    // symbols that only the exemption lets pass; the valid-file case of that
    // account then proves the check honours it.
    GenOptions o;
    o.today = {2025, 4, 10};
    o.records = 150;
    o.poolingAccount = "0207046321";
    o.paymentTurnoverCode = 65;
    o.collectionTurnoverCode = 0;
    int exempted = 0;
    for (const ParsedRecord& r : ParseRecords(gen::GenerateDataFile(o))) {
        if (r.kind.agendaNumber != 1 && r.kind.agendaNumber != 10) continue;
        if (r.specificSymbol == "0000000000" || !IsSymbolMod10(r.specificSymbol)) ++exempted;
    }
    EXPECT_GT(exempted, 0);
}

// ---------------------------------------------------------------------------
// Form of the bytes.

TEST(GeneratorBytes, SameSeedSameBytesOtherSeedOtherBytes) {
    GenOptions o;
    o.today = {2025, 4, 10};
    o.records = 25;
    const std::string first = gen::GenerateDataFile(o);
    EXPECT_EQ(gen::GenerateDataFile(o), first);
    o.seed = 2;
    EXPECT_NE(gen::GenerateDataFile(o), first);
}

TEST(GeneratorBytes, LineEndsAndSymbolLinesFollowTheOptions) {
    GenOptions o;
    o.today = {2025, 4, 10};
    o.records = 40;
    const std::string crlf = gen::GenerateDataFile(o);
    const auto count = [](const std::string& s, std::string_view what) {
        std::size_t n = 0;
        for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(crlf, "\r"), count(crlf, "\r\n"));
    EXPECT_GT(count(crlf, "\r\nVK:") + count(crlf, "\r\nVS:") + count(crlf, "\r\nSS:"), 0u);

    o.crOnly = true;
    GenSummary s;
    const std::string cr = gen::GenerateDataFile(o, s);
    EXPECT_EQ(cr.find('\n'), std::string::npos);
    EXPECT_EQ(count(cr, "\r"), s.lines);
    EXPECT_EQ(cr.size() + s.lines, crlf.size());  // the same lines, one byte shorter each

    o.symbolLines = false;
    const std::string bare = gen::GenerateDataFile(o, s);
    EXPECT_EQ(count(bare, "\rVK:") + count(bare, "\rVS:") + count(bare, "\rSS:"), 0u);
    EXPECT_EQ(s.lines, 2u + 2u * 40u + 1u);  // header, name, records with texts, trailer
}

TEST(GeneratorBytes, StreamedFileEqualsTheFileInMemory) {
    // Several mebibytes, so that the records cross the writer's blocks.
    GenOptions o;
    o.today = {2024, 2, 29};
    o.records = 60'000;
    o.seed = 9;
    GenSummary inMemory;
    const std::string bytes = gen::GenerateDataFile(o, inMemory);
    ASSERT_GT(bytes.size(), 3u << 20);

    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const GenSummary viaStream = gen::WriteDataFile(o, f);
    std::rewind(f);
    std::string back(bytes.size() + 1, '\0');
    back.resize(std::fread(back.data(), 1, back.size(), f));
    std::fclose(f);
    EXPECT_TRUE(back == bytes);

    std::FILE* g = std::tmpfile();
    ASSERT_NE(g, nullptr);
    const GenSummary viaFd = gen::WriteDataFile(o, fileno(g));
    std::rewind(g);
    std::string back2(bytes.size() + 1, '\0');
    back2.resize(std::fread(back2.data(), 1, back2.size(), g));
    std::fclose(g);
    EXPECT_TRUE(back2 == bytes);

    const GenSummary measured = gen::MeasureDataFile(o);
    for (const GenSummary* s : {&viaStream, &viaFd, &measured}) {
        EXPECT_EQ(s->bytes, bytes.size());
        EXPECT_EQ(s->checksum, ByteSum(bytes));
        EXPECT_EQ(s->totAll.llSum11, inMemory.totAll.llSum11);
        EXPECT_EQ(s->totAll.nCount32, inMemory.totAll.nCount32);
    }

    const CheckOutcome out = CheckBytes(bytes, o.today);
    EXPECT_TRUE(out.faults.empty());
    EXPECT_TRUE(EndsWith(out.protocol, ExpectedProtocolTail(inMemory)));
}

// ---------------------------------------------------------------------------
// Options that cannot give a valid file.

TEST(GeneratorOptions, RefusesWhatNoValidFileCanHold) {
    struct Bad {
        const char* name;
        void (*change)(GenOptions&);
    };
    const Bad cases[] = {
        {"year 1999", [](GenOptions& o) { o.today = {1999, 12, 31}; }},
        {"year 2100", [](GenOptions& o) { o.today = {2100, 1, 1}; }},
        {"30 February", [](GenOptions& o) { o.today = {2025, 2, 30}; }},
        {"29 February 2100 is no leap day either", [](GenOptions& o) { o.today = {2100, 2, 29}; }},
        {"period before 2000", [](GenOptions& o) { o.today = {2000, 1, 5}; o.periodOffset = -1; }},
        {"period after 2099", [](GenOptions& o) { o.today = {2099, 12, 5}; o.periodOffset = 1; }},
        {"period two months ahead", [](GenOptions& o) { o.periodOffset = 2; }},
        {"no record", [](GenOptions& o) { o.records = 0; }},
        {"no bank", [](GenOptions& o) { o.homeBank = o.otherBanks = false; }},
        {"65 with collections", [](GenOptions& o) { o.paymentTurnoverCode = 65; o.collectionTurnoverCode = 41; }},
        {"payment code 64", [](GenOptions& o) { o.paymentTurnoverCode = 64; }},
        {"payment code 63 elsewhere", [](GenOptions& o) { o.paymentTurnoverCode = 63; }},
        {"collection code 50", [](GenOptions& o) { o.collectionTurnoverCode = 50; }},
        {"both codes zero", [](GenOptions& o) { o.paymentTurnoverCode = 0; o.collectionTurnoverCode = 0; }},
        {"0204067311 with 65", [](GenOptions& o) { o.poolingAccount = "0204067311"; o.paymentTurnoverCode = 65; }},
        {"pooling account ending in 2", [](GenOptions& o) { o.poolingAccount = "0000000192"; }},
        {"pooling account failing mod 11", [](GenOptions& o) { o.poolingAccount = "1111111121"; }},
        {"pooling account too short", [](GenOptions& o) { o.poolingAccount = "111111111"; }},
        {"payments beyond seven digits", [](GenOptions& o) {
             o.paymentTurnoverCode = 65;
             o.collectionTurnoverCode = 0;
             o.records = gen::kMaxCountPerType + 1;
         }},
        {"records beyond both counts", [](GenOptions& o) {
             o.paymentTurnoverCode = 31;
             o.collectionTurnoverCode = 41;
             o.records = 2 * gen::kMaxCountPerType + 1;
         }},
        {"sums beyond fifteen digits", [](GenOptions& o) {
             o.records = 10;
             o.maxAmount = gen::kMaxTrailerSum / 10 + 1;
         }},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        GenOptions o;
        o.today = {2025, 4, 10};
        c.change(o);
        EXPECT_THROW(gen::CheckOptions(o), std::invalid_argument);
        if (o.records < 100) {
            EXPECT_THROW(gen::GenerateDataFile(o), std::invalid_argument);
        }
    }
}

TEST(GeneratorOptions, AcceptsTheLimitsThemselves) {
    GenOptions o;
    o.today = {2025, 4, 10};
    o.paymentTurnoverCode = 65;
    o.collectionTurnoverCode = 0;
    o.records = gen::kMaxCountPerType;
    EXPECT_NO_THROW(gen::CheckOptions(o));
    o.paymentTurnoverCode = 31;
    o.collectionTurnoverCode = 41;
    o.records = 2 * gen::kMaxCountPerType;
    EXPECT_NO_THROW(gen::CheckOptions(o));
    o.records = 10;
    o.maxAmount = gen::kMaxTrailerSum / 10;
    EXPECT_NO_THROW(gen::CheckOptions(o));
}

// ---------------------------------------------------------------------------
// Faults on purpose.

struct FaultCase {
    const char* name;
    unsigned faults;
    int payment;
    std::vector<Rule> expected;  // besides the trailer's
    bool trailerCompared;       // the trailer's sum is reported as well
    std::size_t changedBytes;   // 0: not counted
};

TEST(GeneratorFaults, GiveExactlyTheErrorsAskedFor) {
    using enum Rule;
    const FaultCase cases[] = {
        {"amount", gen::kFaultAmountDigit, 31, {B5}, false, 1},
        {"account", gen::kFaultAccountMod11, 31, {B12}, false, 1},
        {"constant symbol", gen::kFaultConstantSymbol, 31, {B16}, false, 0},
        {"text", gen::kFaultTextByte, 31, {T4}, false, 1},
        {"trailer", gen::kFaultTrailerSum, 31, {}, true, 0},
        {"trailer without payments", gen::kFaultTrailerSum, 0, {}, true, 0},
        {"demonstration set", gen::kDemoFaults, 31, {B12, B16, T4}, true, 0},
        // A bad amount leaves the totals unknown: the trailer is not compared.
        {"amount hides trailer", gen::kFaultAmountDigit | gen::kFaultTrailerSum, 31, {B5}, false, 0},
    };
    for (const FaultCase& c : cases) {
        for (std::int64_t records : {1, 40}) {
            SCOPED_TRACE(std::string(c.name) + ", records " + std::to_string(records));
            GenOptions o;
            o.today = {2025, 7, 1};
            o.records = records;
            o.paymentTurnoverCode = c.payment;
            o.collectionTurnoverCode = 41;
            GenSummary summary;
            const std::string valid = gen::GenerateDataFile(o, summary);
            o.faults = c.faults;
            const std::string faulty = gen::GenerateDataFile(o);

            // The credit sum is spoilt when the file has payments, else the
            // debit sum.
            std::vector<Rule> expected = c.expected;
            if (c.trailerCompared) expected.push_back(summary.totAll.nCount11 > 0 ? KM2 : KM4);
            std::sort(expected.begin(), expected.end());
            CheckOutcome out = CheckBytes(faulty, o.today);
            std::sort(out.faults.begin(), out.faults.end());
            EXPECT_EQ(out.faults, expected);
            EXPECT_NE(out.protocol.find("Opravte si"), std::string::npos);

            ASSERT_EQ(faulty.size(), valid.size());
            std::size_t changed = 0;
            for (std::size_t i = 0; i < valid.size(); ++i) changed += valid[i] != faulty[i];
            if (c.changedBytes != 0) {
                EXPECT_EQ(changed, c.changedBytes);
            }
            EXPECT_GT(changed, 0u);
        }
    }
}

}  // namespace
}  // namespace lorvik::test
