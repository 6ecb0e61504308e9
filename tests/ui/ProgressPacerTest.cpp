// The pace of the progress texts that both dialogs show during a check.
#include "ui/dialog/ProgressPacer.h"

#include <gtest/gtest.h>

namespace lorvik {
namespace {

using namespace std::chrono_literals;

class ProgressPacerTest : public ::testing::Test {
protected:
    ProgressPacer::Clock::time_point m_time{};
    ProgressPacer m_pacer{[this] { return m_time; }};
};

TEST_F(ProgressPacerTest, FirstTextShowsAtOnceThenAtMostOneAPace) {
    m_pacer.Begin();
    EXPECT_EQ(m_pacer.TakeDue(), std::nullopt) << "nothing offered, nothing to show";
    m_pacer.Offer("Sestavuji");
    EXPECT_EQ(m_pacer.TakeDue(), "Sestavuji");

    // Steps that come faster than the pace are kept, not shown; the newest wins.
    m_time += 10ms;
    m_pacer.Offer("10000");
    EXPECT_EQ(m_pacer.TakeDue(), std::nullopt);
    m_time += 30ms;
    m_pacer.Offer("20000");
    EXPECT_EQ(m_pacer.TakeDue(), std::nullopt);
    m_time += 10ms;  // 50 ms after the first was shown
    EXPECT_EQ(m_pacer.TakeDue(), "20000");
    EXPECT_EQ(m_pacer.TakeDue(), std::nullopt) << "a text is shown once";

    // A slow step shows its text at once.
    m_time += 2s;
    m_pacer.Offer("30000");
    EXPECT_EQ(m_pacer.TakeDue(), "30000");
}

TEST_F(ProgressPacerTest, LastTextNotYetShownIsGivenBeforeTheResult) {
    m_pacer.Begin();
    m_pacer.Offer("Sestavuji");
    ASSERT_EQ(m_pacer.TakeDue(), "Sestavuji");
    EXPECT_EQ(m_pacer.TakeLast(), std::nullopt) << "the last text was shown already";

    m_time += 1ms;
    m_pacer.Offer("Zkontrolováno 10000 vět.");
    ASSERT_EQ(m_pacer.TakeDue(), std::nullopt);
    EXPECT_EQ(m_pacer.TakeLast(), "Zkontrolováno 10000 vět.");
    EXPECT_EQ(m_pacer.TakeLast(), std::nullopt);
}

TEST_F(ProgressPacerTest, NewCheckForgetsThePreviousOne) {
    m_pacer.Begin();
    m_pacer.Offer("a");
    ASSERT_EQ(m_pacer.TakeDue(), "a");
    m_pacer.Offer("left over");

    m_time += 1ms;  // the next check starts within the pace of the last text
    m_pacer.Begin();
    EXPECT_EQ(m_pacer.TakeLast(), std::nullopt);
    m_pacer.Offer("b");
    EXPECT_EQ(m_pacer.TakeDue(), "b");
}

}  // namespace
}  // namespace lorvik
