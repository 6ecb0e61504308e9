// Driving the dialog of lorvik.exe as a user does, for the tests under Wine:
// lorvik.exe is started as a process of its own, keys go through the
// system's input queue (SendInput) to the window in front, as a keyboard
// would give them, and what the dialog shows is read back from its windows.
// The tests need a display: run them under xvfb-run (tools/run-tests.sh does).
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/Clock.h"
#include "base/TextCodec.h"

namespace lorvik::test {

inline constexpr int kIdBrowse = 1000, kIdResult = 1001, kIdFileLabel = 1002, kIdFileName = 1003, kIdCheck = 1004,
                     kIdPrint = 1005;

inline std::wstring Wide(const std::string& utf8) {
    const std::u16string wide = Utf8ToUtf16(utf8);
    return std::wstring(wide.begin(), wide.end());
}

// A text of the W calls as UTF-8, for the test's messages and files.
inline std::string Utf8Of(const std::wstring& text) {
    return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

// A Windows-1250 text as the W calls give it back.
inline std::wstring FromCp1250(std::string_view text) { return Wide(Cp1250ToUtf8(text)); }

// A Linux path as Wine's drive Z: shows it.
inline std::string DosPath(std::string unixPath) {
    for (char& c : unixPath) c = c == '/' ? '\\' : c;
    return "Z:" + unixPath;
}

// The day `days` days before today.
inline LocalDate DaysAgo(int days) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    FILETIME time{};
    SystemTimeToFileTime(&now, &time);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    ticks.QuadPart -= static_cast<ULONGLONG>(days) * 24 * 3600 * 10'000'000ULL;
    time.dwLowDateTime = ticks.LowPart;
    time.dwHighDateTime = ticks.HighPart;
    SYSTEMTIME then{};
    FileTimeToSystemTime(&time, &then);
    return {then.wYear, then.wMonth, then.wDay};
}

// lorvik.exe beside the test's folder in the build tree, by its DOS name.
inline std::wstring LorvikExe() { return Wide(DosPath(std::string(LORVIK_BINARY_DIR) + "/ui/lorvik.exe")); }

inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000, int pollMs = 50) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

// The text of a window of another process.
inline std::wstring TextOf(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return L"<no answer>";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                        &copied);
    text.resize(copied);
    return text;
}

inline std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// Keys pressed in order and let go in reverse, as a hand does.
inline void AddChord(std::vector<INPUT>& inputs, std::initializer_list<WORD> keys) {
    for (WORD key : keys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *it;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
}

inline void Press(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
    AddChord(inputs, keys);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The mouse moved to a point of the screen, then clicks times a click of
// one button (down and up flags), as a hand does: all clicks at once are a
// double click.
inline void AddClick(std::vector<INPUT>& inputs, POINT at, DWORD down, DWORD up, int clicks = 1) {
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    move.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs.push_back(move);
    for (int i = 0; i < clicks; ++i) {
        for (DWORD flag : {down, up}) {
            INPUT button{};
            button.type = INPUT_MOUSE;
            button.mi.dwFlags = flag;
            inputs.push_back(button);
        }
    }
}

// Input given to the queue at once: the program finds the later events
// waiting there when it has acted on the first, as with a hand quicker than
// the program (Enter at a box, then Esc at once for the check that the box
// let go on).
inline void SendInTurn(const std::vector<INPUT>& inputs) {
    SendInput(static_cast<UINT>(inputs.size()), const_cast<INPUT*>(inputs.data()), sizeof(INPUT));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Chords one right after the other (SendInTurn).
inline void PressInTurn(std::initializer_list<std::initializer_list<WORD>> chords) {
    std::vector<INPUT> inputs;
    for (const auto& keys : chords) AddChord(inputs, keys);
    SendInTurn(inputs);
}

// The middle of a window on the screen.
inline POINT CentreOf(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// One run of lorvik.exe; killed at the end of the test if still running.
class Program {
public:
    // creationFlags: CREATE_NEW_CONSOLE starts it as Explorer does, with a
    // console of its own. exe: another lorvik.exe than this build's.
    explicit Program(const std::wstring& arguments, DWORD creationFlags = 0, const std::wstring& exe = LorvikExe()) {
        std::wstring commandLine = L"\"" + exe + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        m_started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, creationFlags, nullptr,
                                   nullptr, &startup, &m_process) != 0;
    }
    ~Program() {
        if (!m_started) return;
        if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(m_process.hProcess, 99);
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return m_started; }
    DWORD Id() const { return m_process.dwProcessId; }

    // The visible dialog window of the program whose caption starts with
    // caption; null when none shows in time.
    HWND Window(const std::wstring& caption, int timeoutMs = 20000) const {
        HWND found = nullptr;
        WaitFor(
            [&] {
                found = FindWindowOf(caption);
                return found != nullptr;
            },
            timeoutMs);
        return found;
    }

    // The exit code, or -1 when it does not end in time.
    long ExitCode(int timeoutMs = 20000) const {
        if (WaitForSingleObject(m_process.hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return static_cast<long>(code);
    }

private:
    HWND FindWindowOf(const std::wstring& caption) const {
        struct Search {
            DWORD pid;
            const std::wstring* caption;
            HWND found;
        } search{m_process.dwProcessId, &caption, nullptr};
        EnumWindows(
            [](HWND hwnd, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                DWORD pid = 0;
                GetWindowThreadProcessId(hwnd, &pid);
                if (pid != s->pid || !IsWindowVisible(hwnd) || ClassOf(hwnd) != L"#32770") return TRUE;
                if (TextOf(hwnd).rfind(*s->caption, 0) != 0) return TRUE;
                s->found = hwnd;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    PROCESS_INFORMATION m_process{};
    bool m_started = false;
};

// Brings the window in front, where the keys go.
inline void Activate(HWND hwnd) {
    SetForegroundWindow(hwnd);
    WaitFor([&] { return GetForegroundWindow() == hwnd; }, 5000);
}

inline bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// The dialog box in front when it is one that owner owns (the file dialog,
// the print dialog); null otherwise.
inline HWND OwnedDialogInFront(HWND owner) {
    const HWND front = GetForegroundWindow();
    return front != owner && ClassOf(front) == L"#32770" && GetWindow(front, GW_OWNER) == owner ? front : nullptr;
}

inline const std::wstring kMainCaption = L"Zquarna, a.s. Lorvik ";

}  // namespace lorvik::test
