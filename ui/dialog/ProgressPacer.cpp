/*
 * Keeps one waiting text, which a newer offer overwrites and a take empties.
 */
#include "ui/dialog/ProgressPacer.h"

#include <utility>

namespace lorvik {

void ProgressPacer::Begin() {
    m_kept.reset();
    m_lastShown.reset();
}

void ProgressPacer::Offer(std::string_view text) { m_kept.emplace(text); }

std::optional<std::string> ProgressPacer::TakeDue() {
    if (!m_kept) return std::nullopt;
    const Clock::time_point now = m_now();
    // A text shown at 0 ms holds back one at 30 ms, but not at 50.
    if (m_lastShown && now - *m_lastShown < kPace) return std::nullopt;
    m_lastShown = now;
    return std::exchange(m_kept, std::nullopt);
}

std::optional<std::string> ProgressPacer::TakeLast() { return std::exchange(m_kept, std::nullopt); }

}  // namespace lorvik
