// Fuzz target: the whole check over arbitrary bytes, as assembled data. Every
// input must give a protocol: no crash, no hang, nothing undefined.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/DataChecker.h"

namespace {

// Answers every box and, with a dialog, presses nothing; counts nothing.
class CSilentServices : public lorvik::CUiServices {
public:
    explicit CSilentServices(bool bDialog) : m_bDialog(bDialog) {}
    lorvik::MsgAnswer MessageBox(std::string_view, lorvik::MsgButtons buttons, lorvik::MsgIcon) override {
        return buttons == lorvik::MsgButtons::Ok || buttons == lorvik::MsgButtons::OkCancel ? lorvik::MsgAnswer::Ok
                                                                                              : lorvik::MsgAnswer::No;
    }
    bool HasDialog() const override { return m_bDialog; }
    void SetResultText(std::string_view) override {}
    void Repaint() override {}
    int PollCancelPresses() override { return 0; }

protected:
    void ShowWaitCursor(bool) override {}

private:
    bool m_bDialog;
};

// "Today" is fixed so that a run does not depend on the day it runs.
const lorvik::CFixedDateClock kClock({2025, 1, 15});

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CSilentServices ui(size % 2 == 1);
    lorvik::CDataChecker checker(kClock);
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < size; ++i) checksum = static_cast<std::uint16_t>(checksum + data[i]);
    const int result = checker.RunOnData(std::string(reinterpret_cast<const char*>(data), size), "12345678.01A",
                                         checksum, ui);
    const std::string protocol = checker.GetProtocol();
    if (result != 0 || protocol.empty() || checker.Errors().size() > 7) __builtin_trap();
    return 0;
}
