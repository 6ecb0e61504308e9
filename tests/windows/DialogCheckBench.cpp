// Measures the check of lorvik.exe's dialog under Wine against the unattended
// check of the same file (bench/README.md, "The dialog's check"):
//
//   windows_dialog_bench.exe LORVIK_EXE DATA_FILE [RUNS]
//
// Each run, in this order:
//   - "start": `LORVIK_EXE --version`, from CreateProcess to its end: what
//     starting a process costs under Wine;
//   - "IN OUT": `LORVIK_EXE DATA_FILE OUT`, from CreateProcess to its end; its
//     protocol is the one the dialog must show;
//   - "dialog open": `LORVIK_EXE DATA_FILE`, from CreateProcess until its
//     main dialog is visible;
//   - "dialog check": from Alt+K, given to the dialog through the input queue
//     as in the dialog's tests, until its result box holds the protocol.
// It prints every run's seconds and the median of each. LORVIK_EXE may be
// another build (the one before a change, say). Needs a display (xvfb-run).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/SystemCalls.h"
#include "windows/DialogDriver.h"

namespace lorvik::test {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Runs lorvik.exe to its end; its seconds, or a negative number when it did
// not start or end.
double TimeProcess(const std::wstring& exe, const std::wstring& arguments) {
    const Clock::time_point begin = Clock::now();
    const Program program(arguments, 0, exe);
    if (!program.Started() || program.ExitCode(600000) < 0) return -1;
    return Seconds(Clock::now() - begin);
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One dialog: its opening and its check.
struct DialogTimes {
    double open = -1;
    double check = -1;
};

DialogTimes TimeDialog(const std::wstring& exe, const std::wstring& data, const std::wstring& protocol) {
    DialogTimes times;
    const Clock::time_point begin = Clock::now();
    const Program program(L"\"" + data + L"\"", 0, exe);
    const HWND dialog = program.Started() ? program.Window(kMainCaption, 60000) : nullptr;
    if (!dialog) return times;
    times.open = Seconds(Clock::now() - begin);
    Activate(dialog);
    const HWND result = GetDlgItem(dialog, kIdResult);
    std::vector<INPUT> keys;
    AddChord(keys, {VK_MENU, 'K'});
    const Clock::time_point pressed = Clock::now();
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
    // The length first, every 5 ms: asking for it costs the dialog little
    // while the check runs; the text only when the length is the protocol's.
    const bool shown = WaitFor(
        [&] {
            DWORD_PTR length = 0;
            if (!SendMessageTimeoutW(result, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return false;
            return length == protocol.size() && TextOf(result) == protocol;
        },
        600000, 5);
    if (shown) times.check = Seconds(Clock::now() - pressed);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    program.ExitCode(10000);
    return times;
}

double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void PrintRow(const char* name, const std::vector<double>& values) {
    std::printf("%-14s median %7.3f s  runs:", name, Median(values));
    for (double v : values) std::printf(" %.3f", v);
    std::printf("\n");
}

int Main(int argc, char** argv) {
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: windows_dialog_bench LORVIK_EXE DATA_FILE [RUNS]\n");
        return 2;
    }
    const std::wstring exe = Wide(arguments[1]);
    const std::wstring data = Wide(arguments[2]);
    const int runs = arguments.size() > 3 ? std::max(1, std::atoi(arguments[3].c_str())) : 5;
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "lorvik-dialog-bench-protocol.txt";

    std::vector<double> start, unattended, open, check;
    std::wstring protocol;
    for (int run = 0; run < runs; ++run) {
        start.push_back(TimeProcess(exe, L"--version"));
        std::filesystem::remove(out);
        unattended.push_back(TimeProcess(exe, L"\"" + data + L"\" \"" + out.wstring() + L"\""));
        protocol = FromCp1250(ReadBytes(out));
        if (protocol.empty()) {
            std::fprintf(stderr, "windows_dialog_bench: no protocol from the unattended check\n");
            return 1;
        }
        const DialogTimes times = TimeDialog(exe, data, protocol);
        if (times.check < 0) {
            std::fprintf(stderr, "windows_dialog_bench: the dialog did not show the protocol (run %d)\n", run + 1);
            return 1;
        }
        open.push_back(times.open);
        check.push_back(times.check);
    }
    std::filesystem::remove(out);
    PrintRow("start", start);
    PrintRow("IN OUT", unattended);
    PrintRow("dialog open", open);
    PrintRow("dialog check", check);
    return 0;
}

}  // namespace
}  // namespace lorvik::test

int main(int argc, char** argv) { return lorvik::test::Main(argc, argv); }
