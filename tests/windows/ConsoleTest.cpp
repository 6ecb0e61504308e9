// lorvik.exe INPUT OUTPUT started from a console, as a batch job in a
// command prompt is: its notices reach the console as Unicode, so that the
// console shows their Czech letters whatever its code page. UTF-8 bytes
// written to a console show as other letters. Wine gives a console a screen
// only on a display: run it under xvfb-run (tools/run-tests.sh does).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "DialogDriver.h"
#include "base/Clock.h"
#include "support/SampleFiles.h"
#include "support/TempDir.h"

namespace lorvik::test {
namespace {

// A console of this process's own for the test's time; the handles of the
// test's output stay as they were.
class OwnConsole {
public:
    OwnConsole()
        : m_in(GetStdHandle(STD_INPUT_HANDLE)), m_out(GetStdHandle(STD_OUTPUT_HANDLE)),
          m_err(GetStdHandle(STD_ERROR_HANDLE)) {
        FreeConsole();
        m_made = AllocConsole() != FALSE;
    }
    ~OwnConsole() {
        FreeConsole();
        SetStdHandle(STD_INPUT_HANDLE, m_in);
        SetStdHandle(STD_OUTPUT_HANDLE, m_out);
        SetStdHandle(STD_ERROR_HANDLE, m_err);
    }
    OwnConsole(const OwnConsole&) = delete;
    OwnConsole& operator=(const OwnConsole&) = delete;

    bool Made() const { return m_made; }

    // Every character of the console's screen buffer, row after row.
    static std::wstring Screen() {
        const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &info)) return L"<no console>";
        std::wstring text(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen, text.data(), static_cast<DWORD>(text.size()), COORD{0, 0}, &read);
        CloseHandle(screen);
        text.resize(read);
        return text;
    }

private:
    HANDLE m_in, m_out, m_err;
    bool m_made = false;
};

TEST(ConsoleTest, NoticesOfTheUnattendedCheckShowTheirCzechLetters) {
    TempDir dir;
    const std::string input = dir / "12345678.01A";
    WriteFile(input, ValidSample(DaysAgo(20), "\r\n", 3));

    const OwnConsole console;
    ASSERT_TRUE(console.Made());
    // A Czech office machine's console: code page 852, not UTF-8.
    SetConsoleOutputCP(852);

    // Started without handles of its own, it writes to this console.
    Program check(L"\"" + Wide(input) + L"\" \"" + Wide(dir / "protokol.txt") + L"\"");
    ASSERT_TRUE(check.Started());
    EXPECT_EQ(check.ExitCode(), 0);

    const std::wstring screen = OwnConsole::Screen();
    EXPECT_NE(screen.find(L"lorvik: Informace: Soubor je starší než 14 dní, přesto bude zpracován."),
              std::wstring::npos)
        << "the console shows: " << Utf8Of(screen.substr(0, 400));
}

}  // namespace
}  // namespace lorvik::test
