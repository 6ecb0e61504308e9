#include "input/CheckRun.h"

#include <fcntl.h>

#include <future>
#include <memory>

#include "base/Cp1250.h"
#include "base/FileDescriptor.h"
#include "input/InputAssembly.h"
#include "input/JoinedStream.h"

namespace lorvik {

namespace {

// The size of the joining's reads and writes when a check goes along: small
// enough that a block is still in the cache both threads share when the
// check takes it.
constexpr std::size_t kJoinBlockSize = 65536;

// The check on a second thread, as a task with a future. Until the future
// is ready the task owns the checker; this thread owns the joining.
class CheckAlongside final : public JoiningObserver {
public:
    CheckAlongside(CDataChecker& checker, CUiServices& ui) : m_checker(checker), m_ui(ui) {}
    ~CheckAlongside() override { Abandon(); }

    CJoinedStream& Start(const std::string& strTempPath) override {
        auto pStream =
            std::make_unique<CJoinedStream>(FileDescriptor::Open(strTempPath, O_RDONLY | O_CLOEXEC), kJoinBlockSize);
        m_pStream = pStream.get();
        m_checker.AttachSource(std::move(pStream));
        m_result = std::async(std::launch::async, [this] { return m_checker.CheckRecords(m_ui); });
        return *m_pStream;
    }

    void Abandon() override {
        if (!m_result.valid()) return;
        m_pStream->Abandon();
        m_result.wait();  // what the check came to is of no use
        m_result = {};
        m_pStream = nullptr;
        // Nothing of the check counts: the run is as if it had not started.
        m_checker.ForgetCheck();
    }

    bool Started() const { return m_result.valid(); }
    // The check's result once the joining is done; rethrows its failure.
    int Result() { return m_result.get(); }

private:
    CDataChecker& m_checker;
    CUiServices& m_ui;
    CJoinedStream* m_pStream = nullptr;  // owned by the checker's reader
    std::future<int> m_result;
};

}  // namespace

int RunCheck(CDataChecker& checker, const std::string& strPath, CUiServices& ui) {
    checker.BeginRun(ui);
    InputAssembly input(ui);
    if (ui.HasDialog()) {
        ui.SetResultText("Sestavuji datový soubor. Čekejte prosím ..."_w1250);
        ui.Repaint();
        const int nResult = input.Assemble(strPath, nullptr);
        if (nResult != 0) {
            checker.SetResultMessage(input.FailureText());
            return nResult;
        }
        checker.AttachSource(input.TakeSource());
        checker.SetInput(input.FileName(), input.Checksum());
        return checker.CheckRecords(ui);
    }

    // Without a dialog nothing is shown while the data is joined, so the
    // check can go along with the joining.
    CheckAlongside alongside(checker, ui);
    const int nResult = input.Assemble(strPath, &alongside);
    if (nResult != 0) {
        checker.SetResultMessage(input.FailureText());
        return nResult;
    }
    checker.SetInput(input.FileName(), input.Checksum());
    if (alongside.Started()) return alongside.Result();
    // The check was thrown away (empty data): it runs over what is left.
    checker.AttachSource(input.TakeSource());
    return checker.CheckRecords(ui);
}

int CDataChecker::Run(const std::string& strPath, CUiServices& ui) { return RunCheck(*this, strPath, ui); }

}  // namespace lorvik
