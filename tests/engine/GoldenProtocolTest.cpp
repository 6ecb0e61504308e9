// Whole data files through the checker, their protocols compared byte for
// byte with protocols written out by hand (tests/data/golden, made by
// tests/support/make_golden_data.py).
#include <string>

#include <gtest/gtest.h>

#include "engine/DataChecker.h"
#include "base/TextCodec.h"
#include "support/DataFile.h"
#include "support/ScriptedServices.h"

namespace lorvik::test {
namespace {

struct GoldenCase {
    const char* name;  // the data file NAME.dat and its protocol NAME.protocol
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class GoldenProtocol : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenProtocol, MatchesByteForByte) {
    const std::string name = GetParam().name;
    const std::string data = ReadTestFile("golden/" + name + ".dat");
    const std::string expected = ReadTestFile("golden/" + name + ".protocol");

    const FixedDateClock clock(kToday);
    CDataChecker checker(clock);
    ScriptedServices ui;
    ASSERT_EQ(checker.RunOnData(data, name + ".dat", ByteSum(data), ui), kErrorSuccess);
    const std::string protocol = checker.GetProtocol();
    EXPECT_EQ(protocol, expected) << "--- got (as UTF-8):\n"
                                  << Cp1250ToUtf8(protocol) << "--- expected:\n"
                                  << Cp1250ToUtf8(expected);
    EXPECT_TRUE(ui.boxes.empty()) << "no notice expected on " << kToday.year << "-" << kToday.month;
    EXPECT_EQ(checker.GetProtocol(), protocol);  // built anew, the same every time
}

INSTANTIATE_TEST_SUITE_P(Files, GoldenProtocol,
                         ::testing::Values(GoldenCase{"example-lemvo"},    // the passing record, both types
                                           GoldenCase{"deposit-payment"},  // one payment of 1 234,56 Kc
                                           GoldenCase{"both-sections"},    // home-bank rows and other banks
                                           GoldenCase{"cr-only"},          // CR alone ends a line
                                           GoldenCase{"lf-only"},          // LF alone does not
                                           GoldenCase{"seven-errors"}),    // the limit; an entry without excerpt
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace lorvik::test
