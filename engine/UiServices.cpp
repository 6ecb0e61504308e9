/*
 * Counts nested waits, so that the outermost pair shows and restores the cursor.
 */
#include "engine/UiServices.h"

namespace lorvik {

void UiServices::BeginWaitCursor() {
    if (++m_waitCount == 1) ShowWaitCursor(true);
}

void UiServices::RenewWaitCursor() {
    if (m_waitCount > 0) ShowWaitCursor(true);
}

void UiServices::EndWaitCursor() {
    // At -1, the next begin would show nothing.
    if (m_waitCount == 0) return;
    if (--m_waitCount == 0) ShowWaitCursor(false);
}

}  // namespace lorvik
