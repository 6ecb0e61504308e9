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
    CheckAlongside(CDataChecker& checker, UiServices& ui) : m_checker(checker), m_ui(ui) {}
    ~CheckAlongside() override { Abandon(); }

    JoinedStream* Start(FileDescriptor&& data, bool inPlace) override {
        // The thread comes first: when none is to be had, nothing has changed.
        std::promise<void> go;
        std::promise<ErrorNumber> result;
        std::future<ErrorNumber> future = result.get_future();
        try {
            m_thread = std::thread([this, ready = go.get_future(), result = std::move(result)]() mutable {
                try {
                    ready.get();
                    // However the check ends, the joining side must not wait
                    // for it to free a block any more.
                    struct ReadsNoMore {
                        JoinedStream* stream;
                        ~ReadsNoMore() { stream->CheckEnded(); }
                    } end{m_stream};
                    result.set_value(m_checker.CheckRecords(m_ui));
                } catch (...) {
                    result.set_exception(std::current_exception());
                }
            });
        } catch (const std::system_error&) {
            return nullptr;
        }
        m_result = std::move(future);
        auto stream = std::make_unique<JoinedStream>(
            std::move(data), inPlace ? JoinedStream::DataFile::InPlace : JoinedStream::DataFile::Copy, kJoinBlockSize);
        m_stream = stream.get();
        m_checker.AttachSource(std::move(stream));
        go.set_value();
        return m_stream;
    }

    void Abandon() override {
        if (!m_result.valid()) return;
        if (m_stream) m_stream->Abandon();
        m_result.wait();  // what the check came to is of no use
        m_thread.join();
        m_result = {};
        m_stream = nullptr;
        // Nothing of the check counts: the run is as if it had not started.
        m_checker.ForgetCheck();
    }

    bool Started() const { return m_result.valid(); }
    // The check's result once the joining is done; rethrows its failure.
    ErrorNumber Result() {
        m_result.wait();
        m_thread.join();
        return m_result.get();
    }

private:
    CDataChecker& m_checker;
    UiServices& m_ui;
    JoinedStream* m_stream = nullptr;  // owned by the checker's reader
    std::thread m_thread;
    std::future<ErrorNumber> m_result;
};

}  // namespace

ErrorNumber Run(CDataChecker& checker, const std::string& path, UiServices& ui) {
    checker.BeginRun(ui);
    InputAssembly input(ui);
    if (ui.HasDialog()) {
        ui.SetResultText("Sestavuji datový soubor. Čekejte prosím ..."_w1250);
        ui.Repaint();
        const ErrorNumber result = input.Assemble(path, nullptr);
        if (result != kErrorSuccess) {
            checker.SetResultMessage(input.FailureText());
            return result;
        }
        checker.AttachSource(input.TakeSource());
        checker.SetInput(input.FileName(), input.Checksum());
        return checker.CheckRecords(ui);
    }

    // Without a dialog nothing is shown while the data is joined, so the
    // check can go along with the joining.
    CheckAlongside alongside(checker, ui);
    const ErrorNumber result = input.Assemble(path, &alongside);
    if (result != kErrorSuccess) {
        checker.SetResultMessage(input.FailureText());
        return result;
    }
    if (alongside.Started()) {
        checker.SetInput(input.FileName(), input.Checksum());
        return alongside.Result();
    }
    // No check went along: a volume read where it is (small, or no thread to
    // be had), the data joined alone, or none at all after empty data.
    checker.AttachSource(input.TakeSource());
    try {
        const ErrorNumber check = checker.CheckRecords(ui);
        checker.SetInput(input.FileName(), input.Checksum());
        return check;
    } catch (const InputFailure& failure) {
        // Reading the volume failed: as a failure of the joining, nothing of
        // the check counts.
        checker.ForgetCheck();
        const ErrorNumber failed = input.FailDuringCheck(failure.osError);
        checker.SetResultMessage(input.FailureText());
        return failed;
    }
}

}  // namespace lorvik
