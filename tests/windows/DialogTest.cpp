// The dialog of lorvik.exe as a user drives it (windows/DialogDriver.h): its
// check, buttons, remembered name, message boxes (Enter at each kind of
// question) and About box. It needs a display: run it under xvfb-run
// (tools/run-tests.sh does).
//
// LORVIK_SCREENSHOT=FILE.bmp saves a picture of the dialog after its check.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/Clock.h"
#include "base/Cp1250.h"
#include "base/ProgramVersion.h"
#include "engine/ProgramTexts.h"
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
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kIdBrowse)), L"S&oubor...");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kIdFileLabel)), L"Soubor:");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kIdCheck)), L"&Kontrola");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDCANCEL)), L"&Storno");
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kIdPrint)), L"&Tisk");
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
    // The answers in the program's words, whatever the system's language.
    EXPECT_EQ(TextOf(GetDlgItem(box, IDOK)), L"OK");
    EXPECT_EQ(TextOf(GetDlgItem(box, IDCANCEL)), L"Storno");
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

// Enter at every question answers its first button (Ano, OK), as the
// classic message boxes did; each test shows what that answer did.

// The result box once the check is over.
std::wstring ResultAfterTheCheck(HWND dialog) {
    EXPECT_TRUE(WaitFor([&] { return Enabled(dialog, kIdCheck); }));
    return TextOf(GetDlgItem(dialog, kIdResult));
}

// A box of the program asking its question; it must have exactly these
// buttons.
HWND Question(const Program& program, std::initializer_list<int> buttons) {
    const HWND box = program.Window(L"lorvik");
    if (box == nullptr) return nullptr;
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
        const bool wanted = std::find(buttons.begin(), buttons.end(), id) != buttons.end();
        EXPECT_EQ(GetDlgItem(box, id) != nullptr, wanted) << "button " << id;
    }
    return box;
}

std::wstring BoxText(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

TEST_F(DialogTest, EnterAtTheContinuationQuestionJoinsTheNextVolume) {
    // The protocol of the whole data, before it is cut into two volumes of
    // the same name, is that of the joined volumes.
    const std::string data = ReadFile(m_input);
    const std::wstring joined = UnattendedProtocol();
    // Cut inside a record: the first volume does not end with a trailer.
    WriteFile(m_input, data.substr(0, data.size() / 2));
    WriteFile(m_dir / "12345678.01B", data.substr(data.size() / 2));

    Program program(L"\"" + Wide(m_input) + L"\"");
    const HWND dialog = program.Window(kMainCaption);
    ASSERT_NE(dialog, nullptr);
    Activate(dialog);
    Press({VK_MENU, 'K'});
    const HWND box = Question(program, {IDYES, IDNO, IDCANCEL});
    ASSERT_NE(box, nullptr);
    EXPECT_NE(BoxText(box).find(L"12345678.01B"), std::wstring::npos) << Utf8Of(BoxText(box));
    Activate(box);
    Press({VK_RETURN});
    // Ne would check the first volume alone (faults), Storno end in a
    // failure box.
    EXPECT_EQ(ResultAfterTheCheck(dialog), joined);
    EXPECT_EQ(program.Window(L"lorvik", 500), nullptr) << "no further box";
    Press({VK_ESCAPE});
    EXPECT_EQ(program.ExitCode(), 0);
}

// A file created 20 days ago, in this month's period: the check tells one
// notice, that the file is older than 14 days, before its records.
std::string OldFileOfThisPeriod(int records = 3) {
    std::string data = ValidSample(DaysAgo(20), "\r\n", records);
    const std::string period = DateField(DaysAgo(0)).substr(0, 4);
    data.replace(30, 4, period);  // the header's period, after its creation date
    return data;
}

TEST_F(DialogTest, EnterAtANoticeTakesItAndTheCheckGoesOn) {
    WriteFile(m_input, OldFileOfThisPeriod());
    const std::wstring expected = UnattendedProtocol();

    Program program(L"\"" + Wide(m_input) + L"\"");
    const HWND dialog = program.Window(kMainCaption);
    ASSERT_NE(dialog, nullptr);
    Activate(dialog);
    Press({VK_MENU, 'K'});
    const HWND notice = Question(program, {IDOK});
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(BoxText(notice), FromCp1250("Soubor je starší než 14 dní, přesto bude zpracován."_w1250));
    Activate(notice);
    Press({VK_RETURN});
    EXPECT_EQ(ResultAfterTheCheck(dialog), expected);
    Press({VK_ESCAPE});
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST_F(DialogTest, EnterAtTheStopQuestionStopsTheCheck) {
    WriteFile(m_input, OldFileOfThisPeriod());
    Program program(L"\"" + Wide(m_input) + L"\"");
    const HWND dialog = program.Window(kMainCaption);
    ASSERT_NE(dialog, nullptr);
    Activate(dialog);
    Press({VK_MENU, 'K'});
    // The notice holds the check before its records; Enter lets it go on and
    // Esc right after asks to stop it, so the records' first progress step
    // finds the request waiting.
    const HWND notice = Question(program, {IDOK});
    ASSERT_NE(notice, nullptr);
    Activate(notice);
    PressInTurn({{VK_RETURN}, {VK_ESCAPE}});
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(notice); }));

    const HWND box = Question(program, {IDYES, IDNO});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxText(box), FromCp1250("Opravdu si přejete ukončit zpracování souboru?"_w1250));
    EXPECT_EQ(TextOf(GetDlgItem(box, IDYES)), L"&Ano");
    EXPECT_EQ(TextOf(GetDlgItem(box, IDNO)), L"&Ne");
    Activate(box);
    Press({VK_RETURN});
    // Ne would let the check finish with the recapitulation.
    const std::wstring result = ResultAfterTheCheck(dialog);
    EXPECT_NE(result.find(FromCp1250("Kontrola byla přerušena uživatelem."_w1250)), std::wstring::npos)
        << Utf8Of(result);
    Press({VK_ESCAPE});
    EXPECT_EQ(program.ExitCode(), 0);
}

// A request to cancel during a check, by real input, as the Qt dialog's
// table has the cases (tests/ui/LorvikDlgTest.cpp, cancel). The input is
// given at a moment the check holds still for, so that it waits in the queue
// when the check goes on:
// - "before": with the Alt+K that starts the check, found by the check's
//   first look at "&Storno", in the joining of the data;
// - "records": with the Enter that takes the notice of an old file, found by
//   the first look of the record loop;
// - "last": with that Enter where no look follows (a file without records):
//   it comes after the check's last look and is dropped.
// The close box is a window manager's under Wine (Xvfb has none, and no
// caption on the screen to click): pressed, it has Wine post the dialog
// WM_SYSCOMMAND SC_CLOSE, as the test does while the notice is shown.
struct CancelCase {
    const char* name;
    const char* when;
    const char* input;  // on "&Storno": "left", "right", "double" (a left double click); "Esc", "Alt+S", "close box"
    bool yes;           // every question answered Ano (Enter) or Ne (N)
    int questions;
    const char* result;  // "cancelled", "protocol", "input cancelled"
};

const CancelCase kCancelCases[] = {
    {"RecordsLeftYes", "records", "left", true, 1, "cancelled"},
    {"RecordsLeftNoTheCheckGoesOn", "records", "left", false, 1, "protocol"},
    {"BeforeLeftYesTheInputEndsCancelled", "before", "left", true, 1, "input cancelled"},
    {"BeforeRightNoQuestion", "before", "right", true, 0, "protocol"},
    {"RecordsDoubleClickOneQuestion", "records", "double", false, 1, "protocol"},
    {"RecordsEscYes", "records", "Esc", true, 1, "cancelled"},
    {"RecordsEscNo", "records", "Esc", false, 1, "protocol"},
    {"RecordsAltSYes", "records", "Alt+S", true, 1, "cancelled"},
    {"RecordsAltSNo", "records", "Alt+S", false, 1, "protocol"},
    {"RecordsCloseBoxYes", "records", "close box", true, 1, "cancelled"},
    {"RecordsCloseBoxNo", "records", "close box", false, 1, "protocol"},
    {"LastLeftDropped", "last", "left", true, 0, "protocol"},
    {"LastEscDropped", "last", "Esc", true, 0, "protocol"},
    {"LastCloseBoxDropped", "last", "close box", true, 0, "protocol"},
};

// A case by its name in the test's output.
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelTest : public DialogTest, public ::testing::WithParamInterface<CancelCase> {};

// The input of a case, where the dialog is now.
std::vector<INPUT> CancelInput(HWND dialog, std::string_view input) {
    std::vector<INPUT> inputs;
    const POINT storno = CentreOf(GetDlgItem(dialog, IDCANCEL));
    if (input == "left") AddClick(inputs, storno, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    if (input == "right") AddClick(inputs, storno, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    if (input == "double") AddClick(inputs, storno, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 2);
    if (input == "Esc") AddChord(inputs, {VK_ESCAPE});
    if (input == "Alt+S") AddChord(inputs, {VK_MENU, 'S'});
    return inputs;
}

TEST_P(CancelTest, ARequestToCancelAsksOnceWhileTheCheckLooksAndIsDroppedAfter) {
    const CancelCase& c = GetParam();
    const std::string_view when = c.when;
    if (when != "before") WriteFile(m_input, OldFileOfThisPeriod(when == "last" ? 0 : 3));
    Program program(L"\"" + Wide(m_input) + L"\"");
    const HWND dialog = program.Window(kMainCaption);
    ASSERT_NE(dialog, nullptr);
    Activate(dialog);

    std::vector<INPUT> inputs;
    if (when == "before") {
        AddChord(inputs, {VK_MENU, 'K'});
    } else {
        Press({VK_MENU, 'K'});
        const HWND notice = Question(program, {IDOK});
        ASSERT_NE(notice, nullptr);
        if (std::string_view(c.input) == "close box") PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        Activate(notice);
        AddChord(inputs, {VK_RETURN});
    }
    const std::vector<INPUT> cancel = CancelInput(dialog, c.input);
    inputs.insert(inputs.end(), cancel.begin(), cancel.end());
    SendInTurn(inputs);

    // Every box until the check is over: the question answered as the case
    // says, anything else taken with Enter.
    const std::wstring question = FromCp1250("Opravdu si přejete ukončit zpracování souboru?"_w1250);
    int questions = 0;
    std::vector<std::wstring> others;
    for (;;) {
        HWND box = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            box = program.Window(L"lorvik", 0);
            return box != nullptr || Enabled(dialog, kIdCheck);
        })) << "neither a box nor the end of the check";
        if (box == nullptr) break;
        Activate(box);
        if (BoxText(box) == question) {
            ++questions;
            Press({static_cast<WORD>(c.yes ? VK_RETURN : 'N')});
        } else {
            others.push_back(BoxText(box));
            Press({VK_RETURN});
        }
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    }
    EXPECT_EQ(questions, c.questions);

    const std::wstring result = TextOf(GetDlgItem(dialog, kIdResult));
    const std::string_view expected = c.result;
    if (expected == "cancelled") {
        EXPECT_NE(result.find(FromCp1250(kCancelledText)), std::wstring::npos) << Utf8Of(result);
    } else if (expected == "protocol") {
        EXPECT_EQ(result.rfind(FromCp1250("Verze kontr. programu:"_w1250), 0), 0u) << Utf8Of(result);
        EXPECT_TRUE(others.empty()) << Utf8Of(others.front());
    } else {
        EXPECT_EQ(result.rfind(FromCp1250("Nastala chyba při zpracování vstupního souboru!"_w1250), 0), 0u)
            << Utf8Of(result);
        EXPECT_TRUE(result.ends_with(L"1223")) << Utf8Of(result);
    }
    // The input went to the check, not to the dialog: it is open, with no
    // box, also once anything still on its way has arrived.
    EXPECT_EQ(program.ExitCode(500), -1) << "the dialog ended";
    EXPECT_EQ(program.Window(L"lorvik", 500), nullptr) << "a box after the check";
    Activate(dialog);
    Press({VK_ESCAPE});
    EXPECT_EQ(program.ExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelTest, ::testing::ValuesIn(kCancelCases),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

TEST_F(DialogTest, EnterAtTheInsertMediumQuestionLooksForTheFileAgain) {
    const std::wstring expected = UnattendedProtocol();
    const std::wstring away = Wide(m_dir / "elsewhere");
    ASSERT_TRUE(MoveFileW(Wide(m_input).c_str(), away.c_str()));

    Program program(L"\"" + Wide(m_input) + L"\"");
    const HWND dialog = program.Window(kMainCaption);
    ASSERT_NE(dialog, nullptr);
    Activate(dialog);
    Press({VK_MENU, 'K'});
    const HWND box = Question(program, {IDOK, IDCANCEL});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(BoxText(box), FromCp1250("Vložte médium se souborem "_w1250) + Wide(m_input) + L"!");
    // The medium is inserted, then Enter: the file is there now. (Storno
    // would give up with a failure box.)
    ASSERT_TRUE(MoveFileW(away.c_str(), Wide(m_input).c_str()));
    Activate(box);
    Press({VK_RETURN});
    EXPECT_EQ(ResultAfterTheCheck(dialog), expected);
    EXPECT_EQ(program.Window(L"lorvik", 500), nullptr) << "no further box";
    Press({VK_ESCAPE});
    EXPECT_EQ(program.ExitCode(), 0);
}

// The company in the version resource of lorvik.exe, which Explorer shows in
// the file's properties.
std::wstring CompanyOfLorvikExe() {
    const std::wstring exe = LorvikExe();
    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(exe.c_str(), &ignored));
    if (info.empty() || !GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(info.size()), info.data())) return {};
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    UINT bytes = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &bytes) ||
        bytes < sizeof *translation) {
        return {};
    }
    wchar_t query[64];
    swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\CompanyName", translation->language, translation->codePage);
    wchar_t* company = nullptr;
    if (!VerQueryValueW(info.data(), query, reinterpret_cast<void**>(&company), &bytes) || bytes == 0) return {};
    return company;
}

TEST_F(DialogTest, AboutFromTheWindowMenuShowsVersionAndMakerEachTimeAlike) {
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
        EXPECT_EQ(TextOf(GetDlgItem(about, IDOK)), L"OK");
        // The maker's line ends with the name the program's file carries as
        // its company.
        const std::wstring maker = TextOf(GetDlgItem(about, 1007));
        const std::wstring company = CompanyOfLorvikExe();
        EXPECT_FALSE(company.empty());
        EXPECT_TRUE(maker.size() > company.size() && maker.ends_with(L" " + company))
            << Utf8Of(maker) << " / " << Utf8Of(company);
        Activate(about);
        Press({VK_RETURN});
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(about); }));
    }
    Press({VK_ESCAPE});
    EXPECT_EQ(program.ExitCode(), 0);
}

}  // namespace
}  // namespace lorvik::test
