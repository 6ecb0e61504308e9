// The dialog of lorvik.exe as a user drives it: the test starts lorvik.exe,
// gives the keys through the system's input queue (SendInput) to the window
// in front, as a keyboard would, and reads back what the dialog shows. It
// needs a display: run it under xvfb-run (tools/run-tests.sh does).
//
// LORVIK_SCREENSHOT=FILE.bmp saves a picture of the dialog after its check.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "base/Clock.h"
#include "base/Cp1250.h"
#include "base/ProgramVersion.h"
#include "base/TextCodec.h"
#include "support/SampleFiles.h"
#include "support/TempDir.h"

namespace lorvik {
namespace {

constexpr int kIdBrowse = 1000, kIdResult = 1001, kIdFileName = 1003, kIdCheck = 1004, kIdPrint = 1005;

std::wstring Wide(const std::string& utf8) {
    const std::u16string wide = Utf8ToUtf16(utf8);
    return std::wstring(wide.begin(), wide.end());
}

// A Windows-1250 text as the W calls give it back.
std::wstring FromCp1250(std::string_view text) { return Wide(Cp1250ToUtf8(text)); }

// lorvik.exe beside the test's folder in the build tree, by its DOS name.
std::wstring LorvikExe() {
    std::string path = std::string("Z:") + LORVIK_BINARY_DIR + "/ui/lorvik.exe";
    for (char& c : path) c = c == '/' ? '\\' : c;
    return Wide(path);
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The text of a window of another process.
std::wstring TextOf(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return L"<no answer>";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000,
                        &copied);
    text.resize(copied);
    return text;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// Keys pressed in order and let go in reverse, as a hand does.
void Press(std::initializer_list<WORD> keys) {
    std::vector<INPUT> inputs;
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
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// The remembered file name of lorvik.exe in the user's settings.
const wchar_t* const kSettingsKey = L"Software\\ZQBK\\lorvik\\MRU";

void Remember(const std::wstring& name) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"FileName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                   static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

std::wstring Remembered() {
    wchar_t value[1024] = {};
    DWORD bytes = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, L"FileName", RRF_RT_REG_SZ, nullptr, value, &bytes) !=
        ERROR_SUCCESS) {
        return L"<none>";
    }
    return value;
}

// One run of lorvik.exe; killed at the end of the test if still running.
class Program {
public:
    explicit Program(const std::wstring& arguments) {
        std::wstring commandLine = L"\"" + LorvikExe() + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        m_started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &m_process) != 0;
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
void Activate(HWND hwnd) {
    SetForegroundWindow(hwnd);
    WaitFor([&] { return GetForegroundWindow() == hwnd; }, 5000);
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Saves what the screen shows of the window as a 24-bit BMP.
void SaveScreenshot(HWND hwnd, const std::string& path) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const int stride = (width * 3 + 3) & ~3;
    std::vector<char> pixels(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
              DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
}

const std::wstring kMainCaption = L"Zquarna, a.s. Lorvik ";

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        m_input = m_dir / "12345678.01A";
        test::WriteFile(m_input, test::ValidSample(LocalDate{now.wYear, now.wMonth, now.wDay}, "\r\n", 3));
    }

    // The protocol of the unattended check of the same file.
    std::wstring UnattendedProtocol() {
        const std::string output = m_dir / "protokol.txt";
        Program check(L"\"" + Wide(m_input) + L"\" \"" + Wide(output) + L"\"");
        EXPECT_GE(check.ExitCode(), 0);
        return FromCp1250(test::ReadFile(output));
    }

    // Alt+K, and the wait until the check is over.
    static void CheckWithAltK(HWND dialog) {
        Activate(dialog);
        Press({VK_MENU, 'K'});
        EXPECT_TRUE(WaitFor([&] { return Enabled(dialog, kIdCheck); }));
    }

    test::TempDir m_dir;
    std::string m_input;
};

TEST_F(DialogTest, ChecksTheFileAndShowsTheProtocolOfTheUnattendedCheck) {
    const std::wstring expected = UnattendedProtocol();
    ASSERT_GT(expected.size(), 100u);
    Remember(L"elsewhere.01A");

    Program program(L"\"" + Wide(m_input) + L"\"");
    ASSERT_TRUE(program.Started());
    const HWND dialog = program.Window(kMainCaption);
    ASSERT_NE(dialog, nullptr);
    // The caption ends in the version; the name from the command line is
    // shown instead of the remembered one.
    EXPECT_EQ(TextOf(dialog), kMainCaption + Wide(GetProgramVersion()));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kIdFileName)), Wide(m_input));
    EXPECT_TRUE(Enabled(dialog, kIdCheck));
    EXPECT_FALSE(Enabled(dialog, kIdPrint));
    EXPECT_TRUE(Enabled(dialog, kIdBrowse));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kIdResult)), L"");

    CheckWithAltK(dialog);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kIdResult)), expected);
    EXPECT_TRUE(Enabled(dialog, kIdPrint));
    EXPECT_TRUE(Enabled(dialog, kIdBrowse));
    if (const char* picture = std::getenv("LORVIK_SCREENSHOT")) SaveScreenshot(dialog, picture);

    // Enter after the check is the default button's, "S&oubor...": the file
    // dialog opens and the program goes on.
    Press({VK_RETURN});
    EXPECT_TRUE(WaitFor([&] {
        const HWND front = GetForegroundWindow();
        return front != dialog && ClassOf(front) == L"#32770" && GetWindow(front, GW_OWNER) == dialog;
    }));
    Press({VK_ESCAPE});
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }));
    EXPECT_EQ(program.ExitCode(500), -1);

    // Esc ends the dialog, and the name in the box is remembered.
    Press({VK_ESCAPE});
    EXPECT_EQ(program.ExitCode(), 0);
    EXPECT_EQ(Remembered(), Wide(m_input));
}

TEST_F(DialogTest, TheRememberedNameIsShownAndTheBoxDecidesKontrola) {
    Remember(Wide(m_input));
    Program program(L"");
    const HWND dialog = program.Window(kMainCaption);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kIdFileName)), Wide(m_input));
    EXPECT_TRUE(Enabled(dialog, kIdCheck));

    // Emptied, the box turns "&Kontrola" off; one character turns it on;
    // "&Tisk" stays as it was.
    Activate(dialog);
    Press({VK_HOME});
    Press({VK_SHIFT, VK_END});
    Press({VK_DELETE});
    EXPECT_TRUE(WaitFor([&] { return !Enabled(dialog, kIdCheck); }));
    EXPECT_FALSE(Enabled(dialog, kIdPrint));
    Press({'A'});
    EXPECT_TRUE(WaitFor([&] { return Enabled(dialog, kIdCheck); }));
    Press({VK_BACK});
    EXPECT_TRUE(WaitFor([&] { return !Enabled(dialog, kIdCheck); }));

    // Alt+F4 remembers the empty box as an empty name.
    Press({VK_MENU, VK_F4});
    EXPECT_EQ(program.ExitCode(), 0);
    EXPECT_EQ(Remembered(), L"");
}

TEST_F(DialogTest, AMissingFileIsAskedForInABoxCaptionedWithTheProgramsName) {
    const std::string missing = m_dir / "87654321.01A";
    Program program(L"\"" + Wide(missing) + L"\"");
    const HWND dialog = program.Window(kMainCaption);
    ASSERT_NE(dialog, nullptr);
    Activate(dialog);
    Press({VK_MENU, 'K'});
    // The box asks for the medium with the file; Esc gives up.
    const HWND box = program.Window(L"lorvik");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(TextOf(box), L"lorvik");
    EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), FromCp1250("Vložte médium se souborem "_w1250) + Wide(missing) + L"!");
    EXPECT_FALSE(Enabled(dialog, kIdCheck));
    Activate(box);
    Press({VK_ESCAPE});
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    // Then a notice of the failure, with OK alone.
    const HWND notice = program.Window(L"lorvik");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(GetDlgItem(notice, IDCANCEL), nullptr);
    EXPECT_NE(TextOf(GetDlgItem(notice, 0xFFFF)), L"");
    Activate(notice);
    Press({VK_RETURN});
    EXPECT_TRUE(WaitFor([&] { return Enabled(dialog, kIdCheck); }));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }));
    // The result box tells what became of the check, so there is something
    // to print.
    EXPECT_NE(TextOf(GetDlgItem(dialog, kIdResult)), L"");
    EXPECT_TRUE(Enabled(dialog, kIdPrint));
    Press({VK_ESCAPE});
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST_F(DialogTest, AboutFromTheWindowMenuShowsTheVersionEachTimeAlike) {
    Program program(L"");
    const HWND dialog = program.Window(kMainCaption);
    ASSERT_NE(dialog, nullptr);
    const std::wstring line = L"Lorvik Verze " + Wide(GetProgramVersion());
    for (int opening = 0; opening < 2; ++opening) {
        Activate(dialog);
        Press({VK_MENU, VK_SPACE});
        Press({'O'});
        const HWND about = program.Window(L"O aplikaci Lorvik");
        ASSERT_NE(about, nullptr) << "opening " << opening;
        EXPECT_EQ(TextOf(GetDlgItem(about, 1006)), line);
        Activate(about);
        Press({VK_RETURN});
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(about); }));
    }
    Press({VK_ESCAPE});
    EXPECT_EQ(program.ExitCode(), 0);
}

}  // namespace
}  // namespace lorvik
