#include "input/CheckRun.h"

#include <fcntl.h>

#include <future>
#include <system_error>
#include <thread>
#include <memory>

#include "base/Cp1250.h"
#include "base/FileDescriptor.h"
#include "base/InputFailure.h"
#include "input/InputAssembly.h"
#include "input/JoinedStream.h"

namespace lorvik {

namespace {

// The size of the joining's reads and writes when a check goes along: small
// enough that a block is still in the cache both threads share when the
// check takes it.
constexpr std::size_t kJoinBlockSize = 65536;

// The check on a second thread, with a future for its result. Until the
// future is ready the thread owns the checker; this thread owns the joining.
// The thread is a std::thread rather than std::async: where no thread can be
// started, std::thread says so by throwing, while some std::async (that of
// WebAssembly without threads) waits for ever instead.
class CheckAlongside final : public JoiningObserver {
public:
    CheckAlongside(CDataChecker& checker, CUiServices& ui) : m_checker(checker), m_ui(ui) {}
    ~CheckAlongside() override { Abandon(); }

    CJoinedStream* Start(FileDescriptor&& data, bool bInPlace) override {
        // The thread comes first: when none is to be had, nothing has changed.
        std::promise<void> go;
        std::promise<int> result;
        std::future<int> future = result.get_future();
        try {
            m_thread = std::thread([this, ready = go.get_future(), result = std::move(result)]() mutable {
                try {
                    ready.get();
                    // However the check ends, the joining side must not wait
                    // for it to free a block any more.
                    struct ReadsNoMore {
                        CJoinedStream* pStream;
                        ~ReadsNoMore() { pStream->CheckEnded(); }
                    } end{m_pStream};
                    result.set_value(m_checker.CheckRecords(m_ui));
                } catch (...) {
                    result.set_exception(std::current_exception());
                }
            });
        } catch (const std::system_error&) {
            return nullptr;
        }
        m_result = std::move(future);
        auto pStream = std::make_unique<CJoinedStream>(
            std::move(data), bInPlace ? CJoinedStream::DataFile::InPlace : CJoinedStream::DataFile::Copy,
            kJoinBlockSize);
        m_pStream = pStream.get();
        m_checker.AttachSource(std::move(pStream));
        go.set_value();
        return m_pStream;
    }

    void Abandon() override {
        if (!m_result.valid()) return;
        if (m_pStream) m_pStream->Abandon();
        m_result.wait();  // what the check came to is of no use
        m_thread.join();
        m_result = {};
        m_pStream = nullptr;
        // Nothing of the check counts: the run is as if it had not started.
        m_checker.ForgetCheck();
    }

    bool Started() const { return m_result.valid(); }
    // The check's result once the joining is done; rethrows its failure.
    int Result() {
        m_result.wait();
        m_thread.join();
        return m_result.get();
    }

private:
    CDataChecker& m_checker;
    CUiServices& m_ui;
    CJoinedStream* m_pStream = nullptr;  // owned by the checker's reader
    std::thread m_thread;
    std::future<int> m_result;
};

}  // namespace

ErrorNumber Run(CDataChecker& checker, const std::string& strPath, CUiServices& ui) {
    checker.BeginRun(ui);
    InputAssembly input(ui);
    if (ui.HasDialog()) {
        ui.SetResultText("Sestavuji datový soubor. Čekejte prosím ..."_w1250);
        ui.Repaint();
        const ErrorNumber nResult = input.Assemble(strPath, nullptr);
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
    const ErrorNumber nResult = input.Assemble(strPath, &alongside);
    if (nResult != 0) {
        checker.SetResultMessage(input.FailureText());
        return nResult;
    }
    if (alongside.Started()) {
        checker.SetInput(input.FileName(), input.Checksum());
        return alongside.Result();
    }
    // No check went along: a volume read where it is (small, or no thread to
    // be had), the data joined alone, or none at all after empty data.
    checker.AttachSource(input.TakeSource());
    try {
        const ErrorNumber nCheck = checker.CheckRecords(ui);
        checker.SetInput(input.FileName(), input.Checksum());
        return nCheck;
    } catch (const InputFailure& failure) {
        // Reading the volume failed: as a failure of the joining, nothing of
        // the check counts.
        checker.ForgetCheck();
        const ErrorNumber nResult = input.FailDuringCheck(failure.osError);
        checker.SetResultMessage(input.FailureText());
        return nResult;
    }
}

}  // namespace lorvik
