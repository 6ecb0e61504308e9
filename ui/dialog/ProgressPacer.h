// How often a dialog shows the check's progress. The check sends a text at
// every step (every tenth block joined, every 10,000 records) and polls the
// cancel button there; the polling must stay at every step, but painting
// every text would cost more than the check itself (a whole repaint under X
// takes some 13 ms, under Wine some 150 ms, while a step of a fast check
// takes well under one) and nobody reads 70 texts a second. So a text is
// kept, and shown when the dialog repaints only if the last one shown is
// older than the pace; the first text of a check shows at once, and the
// last one is shown before the result replaces it. No toolkit here: both
// dialogs pace their result box with it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lorvik {

class ProgressPacer {
public:
    using Clock = std::chrono::steady_clock;
    // At most about twenty texts a second.
    static constexpr Clock::duration kPace = std::chrono::milliseconds(50);

    explicit ProgressPacer(std::function<Clock::time_point()> now = &Clock::now) : m_now(std::move(now)) {}

    // A check begins: its first text is shown at once.
    void Begin();

    // The check sets a text (Windows-1250); it is kept until it is due.
    void Offer(std::string_view text);

    // The check asks for a repaint: the text to show now, when one is kept
    // and the pace allows it; nothing otherwise.
    std::optional<std::string> TakeDue();

    // The check is over: the kept text that has not been shown yet, so that
    // the last step is seen before the result.
    std::optional<std::string> TakeLast();

    // A text of this check has been shown already.
    bool HasShown() const { return m_lastShown.has_value(); }

private:
    std::function<Clock::time_point()> m_now;
    std::optional<std::string> m_kept;
    std::optional<Clock::time_point> m_lastShown;
};

}  // namespace lorvik
