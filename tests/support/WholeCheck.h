// A whole check of a file as the programs run it (the input assembled, the
// volumes joined), and the protocol of the same bytes checked from memory,
// which the tests of the input hold the first to.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/Clock.h"
#include "base/SystemError.h"
#include "engine/DataChecker.h"
#include "engine/UiServices.h"
#include "input/CheckRun.h"
#include "support/ByteSum.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"

namespace lorvik::test {

struct CheckedFile {
    ErrorNumber result = kErrorSuccess;
    std::string protocol;
};

inline CheckedFile CheckFile(const Clock& clock, const std::string& path, UiServices& ui) {
    CDataChecker checker(clock);
    CheckedFile checked;
    checked.result = lorvik::Run(checker, path, ui);
    checked.protocol = checker.GetProtocol();
    return checked;
}

inline std::string ProtocolFromMemory(const Clock& clock, const std::string& bytes, const std::string& name) {
    ScriptedServices ui;
    CDataChecker checker(clock);
    checker.RunOnData(bytes, name, ByteSum(bytes), ui);
    return checker.GetProtocol();
}

// A test of whole checks: a temporary folder of the runs of its own, a
// folder for the volumes, the day of the checks fixed, and the protocol of
// the last run.
inline constexpr LocalDate kWholeCheckDay{2025, 1, 15};

class WholeCheckTest : public ::testing::Test {
protected:

    // Runs a whole check of path; returns the result and leaves the protocol.
    int Check(const std::string& path, UiServices& ui) {
        const CheckedFile checked = CheckFile(m_clock, path, ui);
        m_protocol = checked.protocol;
        return CodeOf(checked.result);
    }

    // The protocol of the same bytes checked from memory, as the reference.
    std::string ProtocolOf(const std::string& bytes, const std::string& name) {
        return ProtocolFromMemory(m_clock, bytes, name);
    }

    CheckTempDir m_tmp;  // the temporary folder of the runs
    TempDir m_data;      // where the volumes lie
    FixedDateClock m_clock{kWholeCheckDay};
    std::string m_protocol;
};

}  // namespace lorvik::test
