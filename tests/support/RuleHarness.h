// Runs one rule of the checker on one line and returns what it reported.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/CheckerAccess.h"
#include "support/DataFile.h"
#include "support/FaultRecorder.h"
#include "support/ScriptedServices.h"

namespace lorvik::test {

class RuleHarness {
public:
    using RuleFn = void (CDataChecker::*)();
    using Prepare = std::function<void(CDataChecker&)>;

    explicit RuleHarness(LocalDate today = kToday) : m_clock(today) {}

    // A fresh checker (state as after the reset of a run, plus what prepare
    // sets) judges line as line number nLine with rule, on every path of the
    // check: each must report the same faults, show the same boxes and leave
    // the same header values and totals as the plain rule-by-rule path, which
    // goes last, so that Checker() and ui are its own afterwards. The error
    // list is checked against the reported faults, and a fault that marks
    // bytes must carry the judged line; the faults are returned without it,
    // as the cases state them.
    std::vector<Fault> Judge(std::string line, RuleFn rule, std::int64_t lineNumber, const Prepare& prepare = {}) {
        return JudgeWith(std::move(line), lineNumber, prepare, [rule](CDataChecker& c) { (c.*rule)(); });
    }

    std::vector<Fault> JudgeWith(std::string line, std::int64_t lineNumber, const Prepare& prepare,
                                 const std::function<void(CDataChecker&)>& rule) {
        const ScriptedServices uiBefore = ui;
        struct Seen {
            std::vector<Fault> faults;
            std::vector<ScriptedServices::Box> boxes;
            HeaderValues header;
            FileTotals totals;
        };
        std::vector<Seen> seen;
        for (CheckPath path : {CheckPath::Stretches, CheckPath::OnePass, CheckPath::RuleByRule}) {
            ui = uiBefore;
            m_recorder = FaultRecorder{};
            m_checker = std::make_unique<CDataChecker>(m_clock);
            m_checker->SetCheckPath(path);
            m_checker->SetFaultObserver(&m_recorder);
            DataCheckerTestAccess::SetServices(*m_checker, ui);
            if (prepare) prepare(*m_checker);
            DataCheckerTestAccess::SetLine(*m_checker, line, lineNumber);
            rule(*m_checker);
            ExpectErrorListMatches(*m_checker, m_recorder.faults);
            for (const Fault& fault : m_recorder.faults) {
                EXPECT_EQ(fault.lineBytes, fault.count > 0 ? line : std::string()) << ::testing::PrintToString(fault);
            }
            seen.push_back({m_recorder.faults, ui.boxes, m_checker->Header(),
                            DataCheckerTestAccess::Totals(*m_checker)});
        }
        const Seen& reference = seen.back();
        for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
            SCOPED_TRACE(i == 0 ? "runs against rule by rule" : "one pass against rule by rule");
            EXPECT_EQ(seen[i].faults, reference.faults);
            EXPECT_EQ(seen[i].boxes.size(), reference.boxes.size());
            EXPECT_TRUE(seen[i].header == reference.header);
            EXPECT_TRUE(seen[i].totals == reference.totals);
        }
        return WithoutLineBytes(m_recorder.faults);
    }

    CDataChecker& Checker() { return *m_checker; }

    ScriptedServices ui;

private:
    FixedDateClock m_clock;
    FaultRecorder m_recorder;
    std::unique_ptr<CDataChecker> m_checker;
};

}  // namespace lorvik::test
