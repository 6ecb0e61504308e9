#include "engine/UiServices.h"

namespace lorvik {

void CUiServices::BeginWaitCursor() {
    if (++m_nWaitCount == 1) ShowWaitCursor(true);
}

void CUiServices::RenewWaitCursor() {
    if (m_nWaitCount > 0) ShowWaitCursor(true);
}

void CUiServices::EndWaitCursor() {
    if (m_nWaitCount == 0) return;
    if (--m_nWaitCount == 0) ShowWaitCursor(false);
}

}  // namespace lorvik
