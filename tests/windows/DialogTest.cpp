// The dialog of lorvik.exe as a user drives it (windows/DialogDriver.h): its
// check, buttons, remembered name, message boxes and About box. It needs a
// display: run it under xvfb-run (tools/run-tests.sh does).
//
// LORVIK_SCREENSHOT=FILE.bmp saves a picture of the dialog after its check.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/Cp1250.h"
#include "base/ProgramVersion.h"
#include "base/TextCodec.h"
#include "support/SampleFiles.h"
#include "support/TempDir.h"
#include "windows/DialogDriver.h"

namespace lorvik::test {
namespace {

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

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        m_input = m_dir / "12345678.01A";
        WriteFile(m_input, ValidSample(LocalDate{now.wYear, now.wMonth, now.wDay}, "\r\n", 3));
    }

    // The protocol of the unattended check of the same file.
    std::wstring UnattendedProtocol() {
        const std::string output = m_dir / "protokol.txt";
        Program check(L"\"" + Wide(m_input) + L"\" \"" + Wide(output) + L"\"");
        EXPECT_GE(check.ExitCode(), 0);
        return FromCp1250(ReadFile(output));
    }

    // Alt+K, and the wait until the check is over.
    static void CheckWithAltK(HWND dialog) {
        Activate(dialog);
        Press({VK_MENU, 'K'});
        EXPECT_TRUE(WaitFor([&] { return Enabled(dialog, kIdCheck); }));
    }

    TempDir m_dir;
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
    EXPECT_TRUE(WaitFor([&] { return OwnedDialogInFront(dialog) != nullptr; }));
    Press({VK_ESCAPE});
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }));
    EXPECT_EQ(program.ExitCode(500), -1);

    // Esc ends the dialog, and the name in the box is remembered.
    Press({VK_ESCAPE});
    EXPECT_EQ(program.ExitCode(), 0);
    EXPECT_EQ(Remembered(), Wide(m_input));
}

// Whether process pid has a console: this process tries to join it, and
// leaves it again. The handles of the test's own output stay as they were.
bool HasConsole(DWORD pid) {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    const bool joined = AttachConsole(pid) != FALSE;
    if (joined) FreeConsole();
    SetStdHandle(STD_INPUT_HANDLE, in);
    SetStdHandle(STD_OUTPUT_HANDLE, out);
    SetStdHandle(STD_ERROR_HANDLE, err);
    return joined;
}

// Started from Explorer or the Start menu, lorvik.exe gets a console of its
// own, an empty black window behind the dialog; the dialog lets it go.
TEST_F(DialogTest, AConsoleMadeForTheDialogAloneIsLetGo) {
    Program program(L"", CREATE_NEW_CONSOLE);
    ASSERT_TRUE(program.Started());
    const HWND dialog = program.Window(kMainCaption);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(WaitFor([&] { return !HasConsole(program.Id()); }, 5000));
    Activate(dialog);
    Press({VK_ESCAPE});
    EXPECT_EQ(program.ExitCode(), 0);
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
}  // namespace lorvik::test
