// What an explanation promises, held over damaged files: writing the bytes
// it expects where it says removes the fault and brings none on an earlier
// line; so does applying the fix it offers; a check digit's arithmetic is
// that of the digits found. Explaining changes nothing else of a check, on
// any check path.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/DataChecker.h"
#include "engine/Fixes.h"
#include "support/FaultRecorder.h"
#include "support/ScriptedServices.h"
#include "tools/generator/DataGenerator.h"

namespace lorvik {
namespace {

constexpr LocalDate kDay{2025, 1, 15};

struct Checked {
    std::vector<Fault> faults;
    std::string protocol;
};

Checked Check(const std::string& data, CheckPath path, bool explaining) {
    FixedDateClock clock(kDay);
    CDataChecker checker(clock);
    test::FaultRecorder recorder;
    test::ScriptedServices ui;
    checker.SetCheckPath(path);
    checker.SetFaultObserver(&recorder);
    checker.SetExplaining(explaining);
    checker.RunOnData(data, "TEST.DAT", 0, ui);
    return {recorder.faults, checker.GetProtocol()};
}

// Where each line begins, as the check counts lines: a line ends with its
// CR, and an LF right after the CR belongs to it.
std::vector<std::size_t> LineStarts(const std::string& data) {
    std::vector<std::size_t> starts = {0};
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '\r') continue;
        if (i + 1 < data.size() && data[i + 1] == '\n') ++i;
        starts.push_back(i + 1);
    }
    return starts;
}

using Place = std::tuple<Rule, std::int64_t, int>;

Place PlaceOf(const Fault& fault) { return {fault.rule, fault.line, fault.column}; }

std::string Named(const Fault& fault) {
    return std::string(InfoOf(fault.rule).code) + " on line " + std::to_string(fault.line) + ", column " +
           std::to_string(fault.column + 1);
}

// What a mended file must show against the faults before: the mended fault
// gone, and no fault on a line before it that was not there already; where
// bytes were written, none new that marks them either (a value that only
// trades one fault for another is no expectation). An empty text when it
// holds.
std::string Broken(const std::vector<Fault>& before, const Fault& mended, const std::vector<Fault>& after,
                   const LinePlace* written = nullptr) {
    std::set<Place> known;
    for (const Fault& fault : before) known.insert(PlaceOf(fault));
    for (const Fault& fault : after) {
        if (PlaceOf(fault) == PlaceOf(mended)) return "the fault stays";
        if (known.count(PlaceOf(fault)) != 0) continue;
        if (fault.line < mended.line) return "brings " + Named(fault);
        if (written && fault.line == written->line && fault.column + 1 >= written->column &&
            fault.column + 1 < written->column + std::max(written->length, 1)) {
            return "brings " + Named(fault) + " in the bytes written";
        }
    }
    return {};
}

// The records made and damaged as files meet damage: bytes changed, lost or
// added, lines lost or doubled, a digit changed, blanks after a line, past
// the header; and at the ends of the file: the header's CRC flag in lower
// case, the last line end lost, end-of-file bytes or lines after the
// trailer, a control value of the trailer changed.
std::string DamagedFile(std::mt19937& random, int caseIndex) {
    const auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    gen::GenOptions options;
    options.today = kDay;
    options.records = 40;
    options.crOnly = caseIndex % 4 == 3;
    options.seed = static_cast<std::uint32_t>(caseIndex + 1);
    options.faults = caseIndex % 5 == 0 ? gen::kDemoFaults : gen::kFaultNone;
    std::string bytes = gen::GenerateDataFile(options);
    static const std::string kBytes = std::string("\r\n\x1A" "0159 :ABZTEVKSKZ\xA0\x09", 20);
    switch (caseIndex % 7) {
        case 1: bytes.erase(bytes.size() - (options.crOnly ? 1 : 2)); break;
        case 2: bytes += below(2) == 0 ? std::string("\x1A") : std::string("\r\n  \r\n"); break;
        case 4: bytes[3] = static_cast<char>(bytes[3] - 'A' + 'a'); break;
        case 5: {
            const std::size_t trailer = bytes.rfind("KZ:");
            bytes[trailer + 3 + below(44)] = static_cast<char>('0' + below(10));
            break;
        }
        default: break;
    }
    const int damages = static_cast<int>(below(4));
    for (int d = 0; d < damages; ++d) {
        const std::size_t at = 50 + below(bytes.size() - 50);
        switch (below(8)) {
            case 6: {  // a digit changed to another
                const std::size_t digit = bytes.find_first_of("0123456789", at);
                if (digit != std::string::npos) bytes[digit] = static_cast<char>('0' + (bytes[digit] - '0' + 1 + below(9)) % 10);
                break;
            }
            case 7: {  // blanks before a line end
                const std::size_t end = bytes.find('\r', at);
                if (end != std::string::npos) bytes.insert(end, 1 + below(3), ' ');
                break;
            }
            case 0: bytes[at] = kBytes[below(kBytes.size())]; break;
            case 1: bytes[at] = static_cast<char>(below(256)); break;
            case 2: bytes.erase(at, 1); break;
            case 3: bytes.insert(at, 1, kBytes[below(kBytes.size())]); break;
            case 4: {
                const std::size_t start = bytes.find('\r', at);
                if (start == std::string::npos) break;
                const std::size_t stop = bytes.find('\r', start + 1);
                if (stop != std::string::npos) bytes.erase(start + 1, stop - start);
                break;
            }
            default: {
                const std::size_t start = bytes.find('\r', at);
                if (start == std::string::npos) break;
                const std::size_t stop = bytes.find('\r', start + 1);
                if (stop != std::string::npos) bytes.insert(start + 1, bytes.substr(start + 1, stop - start));
                break;
            }
        }
    }
    return bytes;
}

// Failures counted by rule, so that one wrong explanation reads once with
// the first case that shows it.
class Misses {
public:
    void Add(const Fault& fault, const std::string& what, int caseIndex) {
        auto& [count, first] = m_byRule[std::string(InfoOf(fault.rule).code) + ": " + what.substr(0, what.find(' '))];
        if (count++ == 0) first = "case " + std::to_string(caseIndex) + ", " + Named(fault) + ": " + what;
    }
    void Report(const std::string& property) const {
        for (const auto& [rule, miss] : m_byRule) {
            ADD_FAILURE() << property << ", " << rule << ": " << miss.first << " times; first " << miss.second;
        }
    }

private:
    std::map<std::string, std::pair<int, std::string>> m_byRule;
};

TEST(ExplainPropertyTest, ExpectedBytesAndFixesMendTheirFault) {
    std::mt19937 random(2025);
    Misses expectedMisses;
    Misses fixMisses;
    Misses arithmeticMisses;
    for (int caseIndex = 0; caseIndex < 300; ++caseIndex) {
        const std::string data = DamagedFile(random, caseIndex);
        const Checked plain = Check(data, CheckPath::Stretches, false);
        const Checked reference = Check(data, CheckPath::RuleByRule, true);

        // On and off, on every path: the same protocol and faults, the same
        // explanations on every path.
        for (CheckPath path : {CheckPath::RuleByRule, CheckPath::OnePass, CheckPath::Stretches}) {
            const Checked explained = path == CheckPath::RuleByRule ? reference : Check(data, path, true);
            const Checked notExplained = Check(data, path, false);
            ASSERT_EQ(explained.protocol, plain.protocol) << "case " << caseIndex;
            ASSERT_EQ(notExplained.faults, plain.faults) << "case " << caseIndex;
            ASSERT_EQ(explained.faults, reference.faults) << "case " << caseIndex;
            ASSERT_EQ(explained.faults.size(), plain.faults.size());
            for (std::size_t i = 0; i < plain.faults.size(); ++i) {
                Fault without = explained.faults[i];
                ASSERT_TRUE(without.explanation.has_value());
                without.explanation.reset();
                ASSERT_EQ(without, plain.faults[i]) << "case " << caseIndex;
            }
        }

        // Every fix chosen, applied together: each fault whose fix was taken
        // is gone.
        {
            const std::vector<ByteEdit> edits = ChosenEdits(reference.faults, {}, true);
            const std::vector<Fault> after =
                Check(CorrectedData(data, reference.faults, {}, true), CheckPath::RuleByRule, false).faults;
            for (const Fault& fault : reference.faults) {
                if (!fault.explanation->fix || fault.explanation->fix->edits.empty()) continue;
                const ByteEdit& first = fault.explanation->fix->edits.front();
                if (std::find(edits.begin(), edits.end(), first) == edits.end()) continue;  // left out
                for (const Fault& later : after) {
                    if (PlaceOf(later) == PlaceOf(fault)) fixMisses.Add(fault, "stays among all fixes", caseIndex);
                }
            }
        }

        const std::vector<std::size_t> starts = LineStarts(data);
        for (const Fault& fault : reference.faults) {
            const Explanation& explanation = *fault.explanation;
            if (explanation.expected && explanation.at.line >= 1 &&
                static_cast<std::size_t>(explanation.at.line) <= starts.size()) {
                const std::size_t at = starts[static_cast<std::size_t>(explanation.at.line - 1)] +
                                       static_cast<std::size_t>(explanation.at.column - 1);
                if (at > data.size()) {
                    expectedMisses.Add(fault, "places expected past the data", caseIndex);
                } else {
                    std::string mended = data;
                    mended.replace(at, static_cast<std::size_t>(explanation.at.length), *explanation.expected);
                    const std::string broken = Broken(reference.faults, fault,
                                                      Check(mended, CheckPath::RuleByRule, false).faults,
                                                      &explanation.at);
                    if (!broken.empty()) expectedMisses.Add(fault, broken, caseIndex);
                }
            }
            if (explanation.fix) {
                try {
                    std::string mended = ApplyEdits(data, explanation.fix->edits);
                    if (explanation.fix->conversion != DataConversion::None) {
                        mended = ConvertData(mended, explanation.fix->conversion);
                    }
                    const std::string broken =
                        Broken(reference.faults, fault, Check(mended, CheckPath::RuleByRule, false).faults);
                    if (!broken.empty()) fixMisses.Add(fault, broken, caseIndex);
                } catch (const std::invalid_argument& e) {
                    fixMisses.Add(fault, std::string("edits refused: ") + e.what(), caseIndex);
                }
            }
            if (const auto& check = explanation.allowed.check) {
                std::int64_t sum = 0;
                bool digits = check->digits.size() == check->weights.size();
                for (std::size_t i = 0; digits && i < check->digits.size(); ++i) {
                    digits = check->digits[i] >= '0' && check->digits[i] <= '9';
                    sum += (check->digits[i] - '0') * check->weights[i];
                }
                if (!digits) {
                    arithmeticMisses.Add(fault, "digits and weights do not pair", caseIndex);
                } else if (sum != check->weightedSum || check->modulus <= 0 ||
                           sum % check->modulus != check->remainder || check->remainder == check->requiredRemainder) {
                    arithmeticMisses.Add(fault, "arithmetic differs from the digits", caseIndex);
                }
            }
        }
    }
    expectedMisses.Report("writing expected");
    fixMisses.Report("applying the fix");
    arithmeticMisses.Report("check arithmetic");
}

}  // namespace
}  // namespace lorvik
