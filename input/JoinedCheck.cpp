// The check of a run without a dialog, on a thread of its own while the
// main thread joins the volumes: a large file is copied and checked at the
// same time. What the user sees stays as it is without the thread: the
// joining's questions first, then the check's notices and faults, and for a
// joining that fails only its failure.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/DataChecker.h"
#include "input/InputFailure.h"
#include "input/JoinedStream.h"
#include "input/SystemError.h"

namespace lorvik {

namespace {
// The size of the joining's reads and writes: small enough that a block
// is still in the cache shared by both threads when the check takes it.
constexpr std::size_t kJoinBlockSize = 65536;
}

void CDataChecker::StartCheckWhileJoining(CUiServices& ui) {
    const int fd = ::open(m_strTempPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw InputFailure{static_cast<std::uint32_t>(ErrorFromErrno(errno, m_strTempPath))};
    auto pStream = std::make_unique<CJoinedStream>(fd, kJoinBlockSize);
    m_pJoining = pStream.get();
    m_pJoiningUi = std::make_unique<CJoiningServices>(ui, *pStream);
    AttachSource(std::move(pStream), 0);
    m_pUi = m_pJoiningUi.get();
    m_nJoinedCheckResult = 0;
    m_joinedCheckFailure = nullptr;
    m_checkThread = std::thread([this, &ui] {
        try {
            m_nJoinedCheckResult = CheckRecords(ui);
        } catch (const JoiningAbandoned&) {
            // The joining failed: its failure is the result.
        } catch (...) {
            m_joinedCheckFailure = std::current_exception();
        }
    });
}

int CDataChecker::EndCheckWhileJoining(CUiServices& ui) {
    m_checkThread.join();
    m_pUi = &ui;
    m_pJoining = nullptr;
    m_pJoiningUi.reset();
    if (m_joinedCheckFailure) std::rethrow_exception(std::exchange(m_joinedCheckFailure, nullptr));
    return m_nJoinedCheckResult;
}

void CDataChecker::AbandonCheckWhileJoining() {
    if (!m_checkThread.joinable()) return;
    m_pJoining->Abandon();
    m_checkThread.join();
    CUiServices* const pUi = m_pJoiningUi ? &m_pJoiningUi->Inner() : m_pUi;
    m_pJoining = nullptr;
    m_pJoiningUi.reset();
    m_joinedCheckFailure = nullptr;
    // Nothing of the check counts: the run is as if it had not started.
    Reset();
    m_errors.clear();
    m_strLine.clear();
    m_nLine = 0;
    m_pUi = pUi;
}

}  // namespace lorvik
