#include "ui/win32/LorvikDlg.h"

#include <commctrl.h>
#include <commdlg.h>

#include <string>
#include <utility>
#include <vector>

#include "base/ProgramVersion.h"
#include "base/SystemCalls.h"
#include "engine/ProgramTexts.h"
#include "ui/dialog/DialogTexts.h"
#include "ui/win32/DialogIds.h"
#include "ui/win32/PrintJob.h"

namespace lorvik::win32 {

static_assert(LORVIK_IDC_BROWSE == static_cast<int>(DialogControl::Browse));
static_assert(LORVIK_IDC_RESULT == static_cast<int>(DialogControl::Result));
static_assert(LORVIK_IDC_FILE_LABEL == static_cast<int>(DialogControl::FileLabel));
static_assert(LORVIK_IDC_FILENAME == static_cast<int>(DialogControl::FileName));
static_assert(LORVIK_IDC_CHECK == static_cast<int>(DialogControl::Check));
static_assert(LORVIK_IDC_PRINT == static_cast<int>(DialogControl::Print));
static_assert(IDCANCEL == static_cast<int>(DialogControl::Cancel));

namespace {

// A text as an edit control shows it: every line break a CR LF.
std::wstring ForEditControl(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r') {
            out += L"\r\n";
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else if (c == L'\n') {
            out += L"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::wstring WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The program's name: message boxes are captioned with it, and its settings
// are kept under it.
std::wstring ApplicationName() { return WideFromUtf8(ApplicationNameOf(Utf8FromWide(ProgramPath()))); }

std::wstring SettingsKey() {
    return L"Software\\" + Wide(kSettingsCompany) + L"\\" + ApplicationName() + L"\\" + Wide(kRememberedFileSection);
}

// The remembered file name; empty when there is none or it cannot be read.
std::wstring ReadRememberedFile() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKey().c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return {};
    const std::wstring entry = Wide(kRememberedFileEntry);
    std::wstring value;
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, entry.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ) {
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, entry.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) ==
            ERROR_SUCCESS) {
            value.assign(buffer.data());
        }
    }
    RegCloseKey(key);
    return value;
}

// Stores the name, an empty one too; a failure is not reported.
void WriteRememberedFile(const std::wstring& name) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKey().c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueExW(key, Wide(kRememberedFileEntry).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                   static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

UINT ButtonsFlag(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: break;
    case MsgButtons::OkCancel: return MB_OKCANCEL;
    case MsgButtons::YesNo: return MB_YESNO;
    case MsgButtons::YesNoCancel: return MB_YESNOCANCEL;
    }
    return MB_OK;
}

UINT IconFlag(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information: return MB_ICONINFORMATION;
    case MsgIcon::Warning: return MB_ICONWARNING;
    case MsgIcon::Question: return MB_ICONQUESTION;
    case MsgIcon::None: break;
    }
    return 0;
}

// The message box's text control, by which a box is told from the dialog
// that the system activates again when the box goes.
constexpr int kBoxTextId = 0xFFFF;

// The buttons of the system's message boxes carry the program's words,
// whatever the system's language: while a box of the program is shown, a
// hook of the dialog's thread sets them as the box is activated.
LRESULT CALLBACK SetAnswerTexts(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && GetDlgItem(reinterpret_cast<HWND>(wParam), kBoxTextId)) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        for (const auto& [id, text] : {std::pair{IDOK, kOkButtonText}, std::pair{IDCANCEL, kCancelAnswerText},
                                       std::pair{IDYES, kYesButtonText}, std::pair{IDNO, kNoButtonText}}) {
            if (const HWND button = GetDlgItem(box, id)) SetWindowTextW(button, Wide(text).c_str());
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

MsgAnswer AnswerOf(int result) {
    switch (result) {
    case IDCANCEL: return MsgAnswer::Cancel;
    case IDYES: return MsgAnswer::Yes;
    case IDNO: return MsgAnswer::No;
    default: return MsgAnswer::Ok;
    }
}

bool IsAboutCommand(WPARAM command) { return (command & 0xFFF0) == static_cast<WPARAM>(kAboutCommandId); }

// The About box: its words, the version after its line, set at each opening.
INT_PTR CALLBACK AboutProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextW(hwnd, Wide(kAboutCaption).c_str());
        const std::wstring line = Wide(kVersionLineText) + WideFromUtf8(GetProgramVersion());
        SetDlgItemTextW(hwnd, LORVIK_IDC_VERSION, line.c_str());
        SetDlgItemTextW(hwnd, LORVIK_IDC_COPYRIGHT, Wide(kCopyrightText).c_str());
        SetDlgItemTextW(hwnd, IDOK, Wide(kOkButtonText).c_str());
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(hwnd, LOWORD(wParam));
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

// Input that came while a check ran and that the check did not take: it is
// dropped, so that a key or a click meant for the running check (a request to
// cancel it, say) does not act on the dialog once the check is over.
void DropPendingInput() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {}
    while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {}
    while (PeekMessageW(&msg, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE)) {}
}

// The program's icon at the size of the system metrics given.
HICON LoadProgramIcon(int widthMetric, int heightMetric) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(LORVIK_IDR_MAINFRAME), IMAGE_ICON,
                                         GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), 0));
}

}  // namespace

CLorvikDlg::CLorvikDlg()
    : m_icon(LoadProgramIcon(SM_CXICON, SM_CYICON)), m_smallIcon(LoadProgramIcon(SM_CXSMICON, SM_CYSMICON)) {}

CLorvikDlg::~CLorvikDlg() = default;

INT_PTR CLorvikDlg::DoModal() {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(LORVIK_IDD_MAIN), nullptr,
                           &CLorvikDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CLorvikDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
        auto* dlg = reinterpret_cast<CLorvikDlg*>(lParam);
        dlg->m_hwnd = hwnd;
        dlg->OnInitDialog();
        return TRUE;
    }
    auto* dlg = reinterpret_cast<CLorvikDlg*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return dlg ? dlg->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CLorvikDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case LORVIK_IDC_BROWSE: OnBrowse(); return TRUE;
        case LORVIK_IDC_CHECK: CheckNamedFile(); return TRUE;
        case LORVIK_IDC_PRINT: OnPrint(); return TRUE;
        case IDCANCEL: OnStorno(); return TRUE;
        case LORVIK_IDC_FILENAME:
            if (HIWORD(wParam) == EN_CHANGE) OnFileNameChange();
            return TRUE;
        default: break;
        }
        break;
    case WM_SYSCOMMAND:
        if (IsAboutCommand(wParam)) {
            OnAbout();
            return TRUE;
        }
        // A close request during a check, also while one of its boxes holds
        // the dialog: it asks at the check's next look, as below.
        if ((wParam & 0xFFF0) == SC_CLOSE && IsChecking()) {
            ++m_closeRequests;
            return TRUE;
        }
        break;
    case WM_PAINT:
        if (IsIconic(m_hwnd)) {
            OnPaintMinimized();
            return TRUE;
        }
        break;
    case WM_QUERYDRAGICON:
        // The icon a minimized window is dragged by, as the program's icon.
        return reinterpret_cast<INT_PTR>(m_icon.Get());
    case WM_CLOSE:
        // The close box, Close in the window menu, Alt+F4. While a check
        // runs it asks, as "&Storno" does, whether to stop the check, at the
        // check's next look (PollCancelPresses). Otherwise the name is
        // remembered, and the dialog manager goes on to "&Storno".
        if (IsChecking()) {
            ++m_closeRequests;
            return TRUE;
        }
        RememberFileName();
        break;
    case WM_SETCURSOR:
        if (WaitCursorCount() > 0) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

HWND CLorvikDlg::Control(DialogControl control) const { return GetDlgItem(m_hwnd, static_cast<int>(control)); }

void CLorvikDlg::OnInitDialog() {
    if (HMENU menu = GetSystemMenu(m_hwnd, FALSE)) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(kAboutCommandId), Wide(kAboutCommandText).c_str());
    }
    SendMessageW(m_hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon.Get()));
    SendMessageW(m_hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.Get()));
    SetTexts();

    // The result box: 9-point Courier New at the screen's resolution, and
    // room for a protocol of any length.
    HWND result = Control(DialogControl::Result);
    HDC dc = GetDC(result);
    m_font.Reset(CreateRecapFont(dc));
    ReleaseDC(result, dc);
    SendMessageW(result, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), TRUE);
    SendMessageW(result, EM_SETLIMITTEXT, 0, 0);

    const std::wstring file = m_strPresetFile.empty() ? ReadRememberedFile() : WideFromUtf8(m_strPresetFile);
    SetWindowTextW(Control(DialogControl::FileName), file.c_str());
    OnFileNameChange();
    AddToolTips();
}

// The caption with the version after it, and the controls' words.
void CLorvikDlg::SetTexts() {
    SetWindowTextW(m_hwnd, (Wide(kMainCaption) + WideFromUtf8(GetProgramVersion())).c_str());
    for (const auto& [control, text] :
         {std::pair{DialogControl::Browse, kBrowseButtonText}, std::pair{DialogControl::FileLabel, kFileLabelText},
          std::pair{DialogControl::Check, kCheckButtonText}, std::pair{DialogControl::Cancel, kCancelButtonText},
          std::pair{DialogControl::Print, kPrintButtonText}}) {
        SetWindowTextW(Control(control), Wide(text).c_str());
    }
}

void CLorvikDlg::AddToolTips() {
    m_toolTips = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_toolTips) return;
    for (DialogControl control : {DialogControl::Cancel, DialogControl::Browse, DialogControl::FileName,
                                  DialogControl::Check, DialogControl::Print}) {
        std::wstring text = Wide(ToolTipText(control));
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_hwnd;
        tool.uId = reinterpret_cast<UINT_PTR>(Control(control));
        tool.lpszText = text.data();
        SendMessageW(m_toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

void CLorvikDlg::EnableControl(DialogControl control, bool enabled) {
    EnableWindow(Control(control), enabled ? TRUE : FALSE);
}

void CLorvikDlg::OnFileNameChange() { FileNameChanged(GetWindowTextLengthW(Control(DialogControl::FileName)) > 0); }

void CLorvikDlg::OnBrowse() {
    const std::wstring filter = Wide(kDataFilesLabel) + L'\0' + Wide(kDataFilesPattern) + L'\0' + Wide(kAllFilesLabel) +
                                L'\0' + L"*.*" + L'\0' + L'\0';
    std::vector<wchar_t> file(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_hwnd;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameW(&ofn)) return;
    SetWindowTextW(Control(DialogControl::FileName), file.data());
}

std::string CLorvikDlg::FileToCheck() const { return Utf8FromWide(WindowText(Control(DialogControl::FileName))); }

void CLorvikDlg::ReleaseInput() {
    DropPendingInput();
    DeliverPostedCommands();
    m_closeRequests = 0;
}

// Commands of the window menu posted to the dialog: a window manager's close
// box under Wine posts SC_CLOSE, which becomes WM_CLOSE.
void CLorvikDlg::DeliverPostedCommands() {
    MSG msg;
    while (PeekMessageW(&msg, m_hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE)) DispatchMessageW(&msg);
}

void CLorvikDlg::AfterButtonsBack() {
    // A button disabled while it had the focus leaves the dialog without one;
    // the focus goes back to the file-name box, so that Enter activates the
    // default button "S&oubor..." and never ends the program.
    const HWND focus = GetFocus();
    if (!focus || !IsWindowEnabled(focus)) SetFocus(Control(DialogControl::FileName));
    SendMessageW(m_hwnd, DM_SETDEFID, static_cast<WPARAM>(DialogControl::Browse), 0);
}

void CLorvikDlg::OnPrint() {
    if (IsChecking()) return;
    PrintRecapitulation(m_hwnd, ResultText());
}

// Where a system draws a minimized window (not in a task bar), the window
// shows the program's icon in the middle of its client area.
void CLorvikDlg::OnPaintMinimized() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(m_hwnd, &paint);
    SendMessageW(m_hwnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(m_hwnd, &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_icon.Get());
    EndPaint(m_hwnd, &paint);
}

void CLorvikDlg::RememberFileName() { WriteRememberedFile(WindowText(Control(DialogControl::FileName))); }

void CLorvikDlg::OnStorno() {
    if (IsChecking()) return;
    RememberFileName();
    EndDialog(m_hwnd, IDCANCEL);
}

void CLorvikDlg::OnAbout() {
    if (IsChecking()) return;
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(LORVIK_IDD_ABOUTBOX), m_hwnd, &AboutProc, 0);
}

MsgAnswer CLorvikDlg::MessageBox(MsgKind kind, std::string_view text, MsgIcon icon) {
    const MsgButtons buttons = ButtonsOf(kind);
    const std::wstring caption = ApplicationName();
    const HHOOK hook = SetWindowsHookExW(WH_CBT, &SetAnswerTexts, nullptr, GetCurrentThreadId());
    const int result = ::MessageBoxW(m_hwnd, ForEditControl(Wide(text)).c_str(), caption.c_str(),
                                     ButtonsFlag(buttons) | IconFlag(EffectiveIcon(buttons, icon)));
    if (hook) UnhookWindowsHookEx(hook);
    return AnswerOf(result);
}

void CLorvikDlg::ShowResult(std::string_view text) {
    SetWindowTextW(Control(DialogControl::Result), ForEditControl(Wide(text)).c_str());
}

void CLorvikDlg::PaintNow(bool wholeDialog) {
    if (wholeDialog) {
        RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    } else {
        RedrawWindow(Control(DialogControl::Result), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
}

int CLorvikDlg::PollCancelPresses() {
    int presses = 0;
    MSG msg;
    const HWND storno = Control(DialogControl::Cancel);
    while (PeekMessageW(&msg, storno, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        if (msg.message == WM_LBUTTONDOWN) ++presses;
    }
    // Esc and Alt+S are "&Storno" on the keyboard, the close box its
    // stand-in on the frame: each asks whether to stop the check.
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
        const bool firstPress = (msg.lParam & (1L << 30)) == 0;
        if (firstPress && ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) ||
                           (msg.message == WM_SYSKEYDOWN && msg.wParam == 'S'))) {
            ++presses;
        }
    }
    while (PeekMessageW(&msg, m_hwnd, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE)) {
        if (msg.wParam == HTCLOSE) ++presses;
    }
    DeliverPostedCommands();
    return presses + std::exchange(m_closeRequests, 0);
}

void CLorvikDlg::ShowWaitCursor(bool show) {
    if (show == m_cursorShown && !show) return;
    SetCursor(LoadCursorW(nullptr, show ? IDC_WAIT : IDC_ARROW));
    m_cursorShown = show;
}

namespace {

// lorvik.exe is a console program, so that a batch job waits for the
// unattended check and reads its exit code. Started from Explorer or the
// Start menu, it is given a console of its own, which would stand behind
// the dialog as an empty black window: that one is let go. A console shared
// with the command prompt that started the program stays.
void LetGoOfOwnConsole() {
    DWORD processes[2] = {};
    if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
}

}  // namespace

int RunDialog(int argc, char** argv) {
    LetGoOfOwnConsole();
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CLorvikDlg dlg;
    if (argc == 2) {
        const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
        if (arguments.size() == 2) dlg.SetPresetFile(arguments[1]);
    }
    dlg.DoModal();
    return 0;
}

}  // namespace lorvik::win32
