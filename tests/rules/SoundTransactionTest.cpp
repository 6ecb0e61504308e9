// A sound transaction record is judged in one pass, any other rule by rule.
// The two must agree on every record: the same faults (none for a record the
// one pass takes), the same totals in every row, the same last date. The
// records are made to reach every kind of account at the home bank with
// valid check digits, so that most of them are sound or miss by one rule.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/ByteRoom.h"
#include "base/KernelLevel.h"
#include "rules/AccountTables.h"
#include "rules/fast/SoundTransactionLanes.h"
#include "support/RuleHarness.h"

namespace lorvik::test {
namespace {

struct HeaderState {
    std::string period;
    int payment;
    int collection;
    bool exemption;
};

class RecordMaker {
public:
    explicit RecordMaker(unsigned seed) : m_random(seed) {}

    int Below(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }
    bool OneIn(int n) { return Below(n) == 0; }
    char Digit() { return static_cast<char>('0' + Below(10)); }
    std::string Digits(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += Digit();
        return s;
    }
    template <std::size_t N>
    int Pick(const std::array<int, N>& values) { return values[static_cast<std::size_t>(Below(N))]; }

    HeaderState Header() {
        // Codes the header rules refuse (12, 99) are kept for the records too.
        static constexpr std::array<int, 9> kPayment = {-1, 0, 31, 35, 39, 65, 67, 68, 99};
        static constexpr std::array<int, 9> kCollection = {-1, 0, 27, 41, 45, 51, 58, 49, 12};
        return {OneIn(4) ? std::string() : "25" + std::string(OneIn(8) ? "02" : "01"),
                OneIn(2) ? 65 : Pick(kPayment), Pick(kCollection), OneIn(4)};
    }

    // The digit at place fix mended so that the weighted sum is divisible
    // by 11 (inverse: the inverse of that place's weight modulo 11); left
    // as it is when no digit mends it.
    static void MendMod11(std::string& field, const int* weights, int fix, int inverse) {
        int sum = 0;
        field[static_cast<std::size_t>(fix)] = '0';
        for (std::size_t i = 0; i < field.size(); ++i) sum += (field[i] - '0') * weights[i];
        const int d = (11 - sum % 11) % 11 * inverse % 11;
        if (d < 10) field[static_cast<std::size_t>(fix)] = static_cast<char>('0' + d);
    }

    static void Put(std::string& field, int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10) {
            field[static_cast<std::size_t>(at + i)] = static_cast<char>('0' + value % 10);
        }
    }

    // A record aimed at one kind of account and made to fit its rules, so
    // that most records are sound; then, for half of them, one byte of the
    // fields changed, which mostly breaks exactly one rule.
    std::string Record() {
        static constexpr int kPrefixWeights[] = {10, 5, 8, 4, 2, 1};
        static constexpr int kAccountWeights[] = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
        static constexpr int kSymbolWeights[] = {1, 3, 7, 1, 3, 7, 1, 3, 7, 1};
        static constexpr std::array<int, 6> kDepositGroups = {1, 3, 10, 18, 71, 87};
        static constexpr std::array<int, 6> kLoanGroups = {49, 50, 61, 68, 75, 78};

        // Digits 4-5 of the number are the group, 6 the agenda digit, 8-9
        // the district (8 also picks some kinds), 10 the last digit.
        std::string prefix = "000000";
        std::string account = Digits(10);
        Put(account, 7, 1 + Below(84), 2);
        bool symbolStartsWithZeros = false;
        bool collectionAllowed = false;
        switch (Below(12)) {
        case 0:  // deposit
            account[9] = '8';
            Put(account, 5, Below(2), 1);
            Put(account, 3, Pick(kDepositGroups), 2);
            break;
        case 1:  // lemvo
            account[9] = '8';
            Put(account, 5, 2 + Below(2), 1);
            Put(account, 3, 16, 2);
            symbolStartsWithZeros = collectionAllowed = true;
            break;
        case 2:  // loan
            account[9] = '8';
            Put(account, 5, 6 + Below(2), 1);
            Put(account, 3, Pick(kLoanGroups), 2);
            break;
        case 3:  // agenda 7
            account[9] = '8';
            account[5] = '5';
            break;
        case 4:  // renumbered deposit
            account[9] = '0';
            break;
        case 5:  // renumbered lemvo
            account[9] = '3';
            account[7] = static_cast<char>('0' + Below(2));
            collectionAllowed = true;
            break;
        case 6:  // current accounts, agendas 5 and 6
            account[9] = '9';
            account[7] = OneIn(2) ? '3' : '4';
            collectionAllowed = account[7] == '3';
            break;
        case 7:  // card accounts
            account[9] = '4';
            account[7] = OneIn(2) ? '1' : '2';
            break;
        case 8:  // agenda 12
            account[9] = '2';
            collectionAllowed = true;
            break;
        case 9:  // symbols accounts
            prefix = "994404";
            collectionAllowed = true;
            break;
        case 10:  // another bank
            prefix = OneIn(2) ? "000000" : Digits(6);
            collectionAllowed = true;
            break;
        default:  // anything, mostly without an agenda
            prefix = OneIn(2) ? "000000" : Digits(6);
            break;
        }
        const bool otherBank = prefix != "000000" && prefix != "994404";
        const std::string bank = otherBank || OneIn(10) ? "0100" + Digits(3) : "0000450";
        if (OneIn(15)) prefix = Digits(6);  // at the home bank too
        if (prefix != "000000" && prefix != "994404") MendMod11(prefix, kPrefixWeights, 0, 10);
        MendMod11(account, kAccountWeights, 2, 8);  // place 3 weighs 7, whose inverse is 8
        if (OneIn(100)) account = "0000000000";

        const std::string type = collectionAllowed && OneIn(2) ? "32" : "11";
        std::string symbol = symbolStartsWithZeros ? "000" + Digits(7) : Digits(10);
        int sum = 0;
        symbol[9] = '0';
        for (std::size_t i = 0; i < 10; ++i) sum += (symbol[i] - '0') * kSymbolWeights[i];
        symbol[9] = static_cast<char>('0' + (10 - sum % 10) % 10);
        if (OneIn(30)) symbol = "0000000000";
        const std::string date = "2501" + std::to_string(10 + Below(19));
        std::string constant = "0000";
        Put(constant, 0, OneIn(10) ? 178 : 308, 4);

        std::string record = "BZ:" + type + Digits(15) + date + bank + prefix + account + symbol + constant + "\r";
        if (OneIn(2)) {
            const int at = 3 + Below(60);
            const int kind = Below(20);
            record[static_cast<std::size_t>(at)] = kind == 0 ? 'x' : kind == 1 ? ' ' : Digit();
        }
        if (OneIn(200)) record[static_cast<std::size_t>(Below(3))] = 'Z';
        if (OneIn(200)) record.pop_back();
        return record;
    }

private:
    std::mt19937 m_random;
};

struct Outcome {
    std::vector<Fault> faults;
    std::vector<RecapTotals> rows;
    RecapTotals all;
    bool totalsValid;
    std::string lastDate;
};

bool SameTotals(const RecapTotals& a, const RecapTotals& b) {
    return a.llSum11 == b.llSum11 && a.llSum32 == b.llSum32 && a.nCount11 == b.nCount11 && a.nCount32 == b.nCount32;
}

TEST(SoundTransaction, OnePassAndRuleByRuleAgreeOnEveryRecord) {
    RecordMaker maker(20250120);
    RuleHarness harness;
    int soundCount = 0;
    constexpr int kRecords = 40000;
    for (int round = 0; round < kRecords; ++round) {
        const HeaderState header = maker.Header();
        const std::string record = maker.Record();
        const auto prepare = [&header](CDataChecker& checker) {
            DataCheckerTestAccess::SetPeriod(checker, header.period);
            DataCheckerTestAccess::SetTurnoverCodes(checker, header.payment, header.collection);
            DataCheckerTestAccess::SetSymbolExemption(checker, header.exemption);
            DataCheckerTestAccess::SetAllTotals(checker, RecapTotals{5, 7, 1, 1});
        };
        const auto judge = [&](const std::function<void(CDataChecker&)>& rule) {
            Outcome outcome;
            outcome.faults = harness.JudgeWith(record, 3, prepare, rule);
            CDataChecker& checker = harness.Checker();
            for (int row = 0; row <= static_cast<int>(RecapRow::CardAccounts); ++row) {
                outcome.rows.push_back(DataCheckerTestAccess::Row(checker, static_cast<RecapRow>(row)));
            }
            outcome.all = checker.AllTotals();
            outcome.totalsValid = checker.TotalsValid();
            outcome.lastDate = DataCheckerTestAccess::LastTransactionDate(checker);
            return outcome;
        };
        const Outcome fast = judge([](CDataChecker& c) { c.CheckTransaction(); });
        const Outcome slow = judge([](CDataChecker& c) {
            c.SetCheckPath(CheckPath::RuleByRule);
            c.CheckTransaction();
        });

        SCOPED_TRACE("record " + record.substr(0, 63) + ", period '" + header.period + "', codes " +
                     std::to_string(header.payment) + "/" + std::to_string(header.collection) +
                     (header.exemption ? ", exemption" : ""));
        ASSERT_EQ(fast.faults, slow.faults);
        for (std::size_t row = 0; row < fast.rows.size(); ++row) {
            ASSERT_TRUE(SameTotals(fast.rows[row], slow.rows[row])) << "row " << row;
        }
        ASSERT_TRUE(SameTotals(fast.all, slow.all));
        ASSERT_EQ(fast.totalsValid, slow.totalsValid);
        ASSERT_EQ(fast.lastDate, slow.lastDate);
        soundCount += slow.faults.empty();

        // A record of the usual form (its tag, its length, digits in every
        // field) is taken in one pass exactly when no rule speaks: a sound
        // record left to the slow path would cost time without a fault.
        const bool usualForm = record.size() == 64 && record.compare(0, 3, "BZ:") == 0 &&
                                record.find_first_not_of("0123456789", 3) == 63;
        if (usualForm) {
            harness.JudgeWith(record, 3, prepare, [&](CDataChecker& c) {
                ASSERT_EQ(DataCheckerTestAccess::TakeSoundTransaction(c), slow.faults.empty());
            });
        }
    }
    // Both kinds of record must have been met in numbers.
    EXPECT_GT(soundCount, kRecords / 10);
    EXPECT_LT(soundCount, kRecords * 9 / 10);
}

#if LORVIK_AVX2
// Eight records judged side by side, in the lanes of AVX2 vectors, must
// come to what each judged alone comes to: sound or not (the usual form
// included), and the row and amount of a sound one. The records lie at uneven places, as in a file; one in three
// has a date of any day and month, leap days and impossible ones included.
TEST(SoundTransaction, EightSideBySideAgreeWithEachJudgedAlone) {
    if (BestKernelLevel() < KernelLevel::Avx2) GTEST_SKIP() << "this processor has no AVX2";
    RecordMaker maker(64);
    int soundCount = 0;
    constexpr int kRounds = 6000;
    for (int round = 0; round < kRounds; ++round) {
        const HeaderState state = maker.Header();
        const SoundRecordContext header =
            SoundRecordContext::Of(state.payment, state.collection, state.period, state.exemption);

        std::string bytes;
        std::int32_t at[8];
        for (std::int32_t& place : at) {
            std::string record = maker.Record();
            // The lanes read a record's 64 bytes whatever it holds.
            record.resize(64, '0');
            if (maker.OneIn(3)) {
                const int month = maker.OneIn(4) ? maker.Below(100) : maker.Below(14);
                const std::string date = maker.Digits(2) + std::to_string(100 + month).substr(1) +
                                         std::to_string(100 + maker.Below(33)).substr(1);
                record.replace(record::kDate, 6, date);
            }
            place = static_cast<std::int32_t>(bytes.size());
            bytes += record + "\n" + std::string(static_cast<std::size_t>(maker.Below(40)), 'T');
        }
        const SoundRecordRules rules(header);
        lanes::EightJudged judged;
        lanes::avx2::JudgeEightTransactionsAt(bytes.data(), at, lanes::LaneRules(rules), judged);
        for (int i = 0; i < 8; ++i) {
            const char* const record = bytes.data() + at[i];
            SCOPED_TRACE("record " + std::string(record, 63) + ", period '" + state.period + "', codes " +
                         std::to_string(state.payment) + "/" + std::to_string(state.collection) +
                         (state.exemption ? ", exemption" : ""));
            SoundRecord sound;
            const bool isSound = HasUsualTransactionForm(record, 64) && JudgeSoundTransaction(record, header, sound);
            ASSERT_EQ((judged.soundCount >> i) & 1u, static_cast<unsigned>(isSound)) << "lane " << i;
            if (isSound) {
                ASSERT_EQ(judged.Row(i), sound.row) << "lane " << i;
                ASSERT_EQ(judged.IsPayment(i), sound.type == 11) << "lane " << i;
                ASSERT_EQ(judged.Amount(i), sound.amount) << "lane " << i;
            }
            soundCount += isSound;
        }
    }
    EXPECT_GT(soundCount, kRounds * 8 / 10);
    EXPECT_LT(soundCount, kRounds * 8 * 9 / 10);
}

// The lanes look their tables up by numbers made of the records' bytes,
// whatever those hold. With copies of the tables against an inaccessible
// page, at their end and then at their start, and the records' bytes ending
// where another one begins, records damaged anywhere (bytes of any value in
// the account's digits above all) must be judged as with the tables in
// place, and as each record judged alone, without a read outside.
TEST(SoundTransaction, EightSideBySideReadOnlyTheirRecordsAndTables) {
    if (BestKernelLevel() < KernelLevel::Avx2) GTEST_SKIP() << "this processor has no AVX2";
    if (!GuardPagesAvailable()) GTEST_SKIP() << "no guard pages on this system";
    const auto guardedCopy = [](const simd::GatherTable& table, ByteRoom::GuardAt edge) {
        const std::size_t bytes = static_cast<std::size_t>(table.size) * sizeof(std::int32_t);
        ByteRoom room = ByteRoom::AgainstGuardPage(bytes, edge);
        std::memcpy(room.data(), table.entries, bytes);
        return room;
    };
    RecordMaker maker(4096);
    for (const ByteRoom::GuardAt edge : {ByteRoom::GuardAt::End, ByteRoom::GuardAt::Start}) {
        const lanes::GatherTables inPlace;
        const ByteRoom agenda = guardedCopy(inPlace.agendaOfDigits, edge);
        const ByteRoom relation = guardedCopy(inPlace.groupRelation, edge);
        const ByteRoom districts = guardedCopy(inPlace.districtDigits, edge);
        int damaged = 0;
        for (int round = 0; round < 3000; ++round) {
            const HeaderState state = maker.Header();
            const SoundRecordRules rules(
                SoundRecordContext::Of(state.payment, state.collection, state.period, state.exemption));
            std::string bytes;
            std::int32_t at[8];
            for (std::int32_t& place : at) {
                std::string record = maker.Record();
                record.resize(64, '0');
                for (int damage = maker.Below(4); damage > 0; --damage) {
                    const int column = maker.OneIn(2) ? record::kAccount + maker.Below(10) : 3 + maker.Below(61);
                    record[static_cast<std::size_t>(column)] = static_cast<char>(maker.Below(256));
                    ++damaged;
                }
                if (!bytes.empty()) bytes += "\r\n";
                place = static_cast<std::int32_t>(bytes.size());
                bytes += record;
            }
            const ByteRoom records = ByteRoom::AgainstGuardPage(bytes.size());
            std::memcpy(records.data(), bytes.data(), bytes.size());

            lanes::LaneRules guarded(rules);
            guarded.tables.agendaOfDigits.entries = reinterpret_cast<const std::int32_t*>(agenda.data());
            guarded.tables.groupRelation.entries = reinterpret_cast<const std::int32_t*>(relation.data());
            guarded.tables.districtDigits.entries = reinterpret_cast<const std::int32_t*>(districts.data());
            lanes::EightJudged judged;
            lanes::avx2::JudgeEightTransactionsAt(records.data(), at, guarded, judged);
            lanes::EightJudged expected;
            lanes::avx2::JudgeEightTransactionsAt(bytes.data(), at, lanes::LaneRules(rules), expected);
            ASSERT_EQ(judged.soundCount, expected.soundCount);
            for (int i = 0; i < 8; ++i) {
                const char* const record = bytes.data() + at[i];
                SoundRecord sound;
                const bool isSound = HasUsualTransactionForm(record, 64) && JudgeSoundTransaction(record, rules, sound);
                ASSERT_EQ((judged.soundCount >> i) & 1u, static_cast<unsigned>(isSound)) << std::string(record, 64);
                if (isSound) {
                    ASSERT_EQ(judged.Row(i), sound.row);
                }
            }
        }
        EXPECT_GT(damaged, 3000 * 8);
    }
}
#endif

}  // namespace
}  // namespace lorvik::test
