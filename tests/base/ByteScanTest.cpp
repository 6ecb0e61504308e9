// The byte scans of the fast path against the plain field checks, byte value
// by byte value and position by position: each must find exactly the bytes
// the character table calls non-digits (or not allowed), at the first
// position, whatever the neighbours, and read digit values of every length;
// the scalar and the vector forms of each scan must agree bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/ByteScans.h"
#include "base/KernelLevel.h"
#include "rules/FieldChecks.h"
#include "support/RuleHarness.h"

namespace lorvik::test {
namespace {

TEST(ByteScan, DigitsValueOfEveryLength) {
    std::mt19937 random(3);
    for (std::size_t n = 1; n <= 16; ++n) {
        for (int round = 0; round < 50; ++round) {
            std::string field(n, '9');
            if (round > 0) {
                for (char& c : field) c = static_cast<char>('0' + random() % 10);
            }
            std::int64_t expected = 0;
            for (char c : field) expected = expected * 10 + (c - '0');
            ASSERT_EQ(DigitsValue(field), expected) << field;
            if (n >= 8) {
                ASSERT_EQ(WideDigitsValue(field.data(), n), expected) << field;
            }
        }
    }
}

// A line in a block of 64 readable bytes, as the line buffer holds it; the
// bytes after the line are filler that a block scan must not judge.
std::string InBlock(const std::string& line, char filler) {
    std::string block = line;
    block.resize(std::max<std::size_t>(64, line.size()), filler);
    return block;
}

// The scans with as many vectors as the columns need.
int ScanNonDigit(const char* p, int from, int to) {
    if (to <= 16) return scan::FindNonDigitIn<1>(p, from, to);
    if (to <= 32) return scan::FindNonDigitIn<2>(p, from, to);
    return scan::FindNonDigitIn<4>(p, from, to);
}

int ScanDisallowed(const char* p, int from, int to) {
    if (to <= 16) return scan::FindDisallowedIn<1>(p, from, to);
    if (to <= 32) return scan::FindDisallowedIn<2>(p, from, to);
    return scan::FindDisallowedIn<4>(p, from, to);
}

// The scans of every form this build and processor have, over the block.
struct ScanResults {
    std::uint64_t nonDigit[4];
    std::uint64_t nonPlain[4];
    std::uint64_t cr[4];
    scan::LineBytes lines;
    bool operator==(const ScanResults&) const = default;
};

template <class Form>
ScanResults ScanWith(const char* p) {
    ScanResults results{};
    for (int vectors = 1; vectors <= 4; ++vectors) {
        results.nonDigit[vectors - 1] = Form::NonDigitBits(p, vectors);
        results.nonPlain[vectors - 1] = Form::NonPlainTextBits(p, vectors);
        results.cr[vectors - 1] = Form::CrBits(p, vectors);
    }
    results.lines = Form::ClassifyLines(p);
    return results;
}

struct ScalarForm {
    static std::uint64_t NonDigitBits(const char* p, int n) { return scan::scalar::NonDigitBits(p, n); }
    static std::uint64_t NonPlainTextBits(const char* p, int n) { return scan::scalar::NonPlainTextBits(p, n); }
    static std::uint64_t CrBits(const char* p, int n) { return scan::scalar::CrBits(p, n); }
    static scan::LineBytes ClassifyLines(const char* p) { return scan::scalar::ClassifyLines(p); }
};
#if LORVIK_SSE2
struct Sse2Form {
    static std::uint64_t NonDigitBits(const char* p, int n) { return scan::sse2::NonDigitBits(p, n); }
    static std::uint64_t NonPlainTextBits(const char* p, int n) { return scan::sse2::NonPlainTextBits(p, n); }
    static std::uint64_t CrBits(const char* p, int n) { return scan::sse2::CrBits(p, n); }
    static scan::LineBytes ClassifyLines(const char* p) { return scan::sse2::ClassifyLines(p); }
};
#endif
#if LORVIK_AVX2
struct Avx2Form {
    static std::uint64_t NonDigitBits(const char* p, int n) { return scan::avx2::NonDigitBits(p, n); }
    static std::uint64_t NonPlainTextBits(const char* p, int n) { return scan::avx2::NonPlainTextBits(p, n); }
    static std::uint64_t CrBits(const char* p, int n) { return scan::avx2::CrBits(p, n); }
    static scan::LineBytes ClassifyLines(const char* p) { return scan::avx2::ClassifyLines(p); }
};
#endif

// The vector forms this processor can run, by name.
std::vector<std::pair<std::string, ScanResults (*)(const char*)>> VectorForms() {
    std::vector<std::pair<std::string, ScanResults (*)(const char*)>> forms;
#if LORVIK_SSE2
    forms.emplace_back("sse2", &ScanWith<Sse2Form>);
#endif
#if LORVIK_AVX2
    if (BestKernelLevel() >= KernelLevel::Avx2) forms.emplace_back("avx2", &ScanWith<Avx2Form>);
#endif
    return forms;
}

TEST(ByteScan, ScalarAndVectorFormsAgree) {
    const auto forms = VectorForms();
    if (forms.empty()) GTEST_SKIP() << "a build without vector instructions: the scalar forms are the ones in use";
    // Every byte value at every place among bytes that are mostly digits,
    // CRs, LFs or plain text, and random blocks, for every width.
    std::mt19937 random(64);
    const std::string pool = std::string("0123456789\r\n :/ABKSVZ~") + "\x7F\x80\xFF\x1F\xA0\xFD\x87";
    for (int round = 0; round < 20000; ++round) {
        std::string block(64, '0');
        for (char& c : block) c = round % 2 ? pool[random() % pool.size()] : static_cast<char>(random());
        block[random() % 64] = static_cast<char>(round % 256);
        const ScanResults expected = ScanWith<ScalarForm>(block.data());
        for (const auto& [name, form] : forms) ASSERT_TRUE(form(block.data()) == expected) << name << ", round " << round;
    }
}

// The classes of 64 bytes of lines, and the scans of 16 to 64 bytes, are
// the character table's, every byte value at every place, in each form.
TEST(ByteScan, ClassifiedLinesFollowTheCharacterTable) {
    auto forms = VectorForms();
    forms.emplace_back("scalar", &ScanWith<ScalarForm>);
    for (const auto& [name, form] : forms) {
        for (int col = 0; col < 64; ++col) {
            for (int b = 0; b < 256; ++b) {
                std::string block = "TE:Z\xA0" "A 1\r\nVK:123\r\nBZ:110000000\r\nVS:1\r\nSS:2\r";
                block.resize(64, 'x');
                block[static_cast<std::size_t>(col)] = static_cast<char>(b);
                const ScanResults results = form(block.data());
                const scan::LineBytes& lines = results.lines;
                for (int i = 0; i < 64; ++i) {
                    const auto c = static_cast<unsigned char>(block[static_cast<std::size_t>(i)]);
                    const auto bit = [i](std::uint64_t bits) { return (bits >> i) & 1u; };
                    for (int vectors = 1; vectors <= 4; ++vectors) {
                        const bool inside = i < 16 * vectors;
                        const auto n = static_cast<std::size_t>(vectors - 1);
                        ASSERT_EQ(bit(results.nonDigit[n]), inside && !IsDigitByte(c))
                            << name << ": byte " << b << " at " << col << ", column " << i << ", " << vectors;
                        ASSERT_EQ(bit(results.nonPlain[n]), inside && (c < 0x20 || c > 0x7E))
                            << name << ": byte " << b << " at " << col << ", column " << i << ", " << vectors;
                        ASSERT_EQ(bit(results.cr[n]), inside && c == '\r')
                            << name << ": byte " << b << " at " << col << ", column " << i << ", " << vectors;
                    }
                    ASSERT_EQ(bit(lines.cr), c == '\r') << name << ": byte " << b << " at " << col << ", column " << i;
                    ASSERT_EQ(bit(lines.lf), c == '\n') << name << ": byte " << b << " at " << col << ", column " << i;
                    ASSERT_EQ(bit(lines.nonDigit), !IsDigitByte(c)) << name << ": byte " << b << " at " << col;
                    ASSERT_EQ(bit(lines.nonText), i < 32 && !IsTextByte(c)) << name << ": byte " << b << " at " << col;
                    const auto tagAt = [&block, i](const char* tag) {
                        return i <= 61 && block.compare(static_cast<std::size_t>(i), 3, tag) == 0;
                    };
                    ASSERT_EQ(bit(lines.recordLetter), c == 'B') << name << ": byte " << b << " at " << col << ", column " << i;
                    ASSERT_EQ(bit(lines.symbolTags[0]), tagAt("VK:")) << name << ": byte " << b << " at " << col;
                    ASSERT_EQ(bit(lines.symbolTags[1]), tagAt("VS:")) << name << ": byte " << b << " at " << col;
                    ASSERT_EQ(bit(lines.symbolTags[2]), tagAt("SS:")) << name << ": byte " << b << " at " << col;
                }
            }
        }
    }
}

TEST(ByteScan, FindNonDigitFindsEveryNonDigitAtEveryPlaceOfEveryField) {
    for (int start = 0; start <= 12; ++start) {
        for (int count = 1; count <= 17; ++count) {
            // Non-digits right before and after the field must not count.
            std::string line(static_cast<std::size_t>(start + count + 1), '5');
            if (start > 0) line[static_cast<std::size_t>(start - 1)] = ':';
            line.back() = '/';
            ASSERT_EQ(FindNonDigit(line, start, count), kNoColumn) << start << "+" << count;
            for (int col = start; col < start + count; ++col) {
                for (int b = 0; b < 256; ++b) {
                    std::string bad = line;
                    bad[static_cast<std::size_t>(col)] = static_cast<char>(b);
                    const int expected = (b >= '0' && b <= '9') ? kNoColumn : col;
                    ASSERT_EQ(FindNonDigit(bad, start, count), expected)
                        << "byte " << b << " at " << col << " of " << start << "+" << count;
                    ASSERT_EQ(ScanNonDigit(InBlock(bad, 'x').data(), start, start + count), expected)
                        << "block scan: byte " << b << " at " << col << " of " << start << "+" << count;
                }
            }
        }
    }
}

TEST(ByteScan, FindDisallowedAgreesWithTheCharacterTable) {
    // Printable ASCII, allowed CP852 letters, and bytes that are refused.
    const std::string pool = std::string("AZaz09 ~!/:") + "\x81\xA0\xAD\xFD" + "\x7F\x1F\x80\x87\xFF\t\r\n" + std::string(1, '\0');
    std::mt19937 random(5);
    for (int round = 0; round < 20000; ++round) {
        std::string line(random() % 30, 'x');
        for (char& c : line) c = (random() % 4 == 0) ? pool[random() % pool.size()] : static_cast<char>('A' + random() % 26);
        const int start = static_cast<int>(random() % 6);
        int expected = kNoColumn;
        for (int col = start; col + 1 < static_cast<int>(line.size()); ++col) {
            if (!IsTextByte(static_cast<unsigned char>(line[static_cast<std::size_t>(col)]))) {
                expected = col;
                break;
            }
        }
        ASSERT_EQ(FindDisallowed(line, start), expected) << "round " << round;
        const int to = std::max(start, static_cast<int>(line.size()) - 1);
        ASSERT_EQ(ScanDisallowed(InBlock(line, '\x01').data(), start, to), expected) << "block scan, round " << round;
    }
    // Every byte value at every place of a long line of plain text.
    for (int col = 3; col < 24; ++col) {
        for (int b = 0; b < 256; ++b) {
            std::string line = "TE:MZDA A 0123456789 xyz\r";
            line[static_cast<std::size_t>(col)] = static_cast<char>(b);
            const int expected = IsTextByte(static_cast<unsigned char>(b)) ? kNoColumn : col;
            ASSERT_EQ(FindDisallowed(line, 3), expected) << "byte " << b << " at " << col;
            ASSERT_EQ(ScanDisallowed(InBlock(line, '\x01').data(), 3, static_cast<int>(line.size()) - 1), expected)
                << "block scan: byte " << b << " at " << col;
        }
    }
}

// The non-digit rule of each field of the transaction record, by 1-based
// column.
Rule NonDigitRuleAt(int column) {
    if (column <= 5) return Rule::B3;
    if (column <= 20) return Rule::B5;
    if (column <= 26) return Rule::B6;
    if (column <= 33) return Rule::B8;
    if (column <= 39) return Rule::B9;
    if (column <= 49) return Rule::B11;
    if (column <= 59) return Rule::B14;
    return Rule::B15;
}

TEST(ByteScan, EveryNonDigitOfTheTransactionRecordIsFoundAtItsColumn) {
    RuleHarness harness;
    for (int column = 4; column <= 63; ++column) {
        for (int b = 0; b < 256; ++b) {
            const bool digit = b >= '0' && b <= '9';
            if (digit) continue;  // a digit changes values, not the scan
            std::string line = std::string(kRecord) + "\r";
            line[static_cast<std::size_t>(column - 1)] = static_cast<char>(b);
            const std::vector<Fault> faults = harness.Judge(line, &CDataChecker::CheckTransaction, 3);
            const Rule expected = NonDigitRuleAt(column);
            bool found = false;
            for (const Fault& f : faults) {
                if (f.rule == expected) {
                    found = true;
                    // Type and date mark their whole field, the others the byte.
                    const bool wholeField = expected == Rule::B3 || expected == Rule::B6;
                    EXPECT_EQ(PrintedColumn(f), wholeField ? (expected == Rule::B3 ? 4 : 21) : column)
                        << "byte " << b << " at column " << column;
                }
            }
            ASSERT_TRUE(found) << "byte " << b << " at column " << column;
        }
    }
}

TEST(ByteScan, FirstNonDigitOfAFieldIsReportedBeforeLaterOnes) {
    RuleHarness harness;
    // Two bad bytes in the amount, the account and the specific symbol.
    std::string line = std::string(kRecord) + "\r";
    line[7] = '\xB0';   // column 8: '0' with the high bit
    line[18] = '/';     // column 19
    line[41] = ':';     // column 42
    line[47] = ' ';     // column 48
    line[49] = '\x00';  // column 50
    line[58] = 'a';     // column 59
    const std::vector<Fault> faults = harness.Judge(line, &CDataChecker::CheckTransaction, 3);
    std::vector<std::pair<Rule, int>> got;
    for (const Fault& f : faults) got.emplace_back(f.rule, PrintedColumn(f));
    const std::vector<std::pair<Rule, int>> expected = {{Rule::B5, 8}, {Rule::B11, 42}, {Rule::B14, 50}};
    EXPECT_EQ(got, expected);
}

TEST(ByteScan, ClientAccountCheckDigitsAgreeWithTheFieldChecks) {
    // At another bank, so that only the field rules of the account speak.
    RuleHarness harness;
    std::mt19937 random(9);
    for (int round = 0; round < 3000; ++round) {
        std::string prefix(6, '0');
        std::string account(10, '0');
        for (char& c : prefix) c = static_cast<char>('0' + random() % 10);
        for (char& c : account) c = static_cast<char>('0' + random() % 10);
        if (round % 3 == 0) prefix = "000000";
        if (round % 5 == 0) account[9] = static_cast<char>('0' + (11 - detail::WeightedSum(account, detail::kAccountWeights) % 11) % 11 % 10);
        std::string line = std::string(kRecord) + "\r";
        line.replace(26, 7, "0000100");
        line.replace(33, 6, prefix);
        line.replace(39, 10, account);
        std::vector<Rule> expected;
        if (!IsPrefixMod11(prefix)) expected.push_back(Rule::B10);
        if (!IsAccountMod11(account)) expected.push_back(Rule::B12);
        else if (account == "0000000000") expected.push_back(Rule::B13);
        std::vector<Rule> got;
        for (const Fault& f : harness.Judge(line, &CDataChecker::CheckTransaction, 3)) got.push_back(f.rule);
        ASSERT_EQ(got, expected) << "prefix " << prefix << ", account " << account;
    }
}

}  // namespace
}  // namespace lorvik::test
