#include "ui/win32/PrintJob.h"

#include <commdlg.h>

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "base/TextCodec.h"
#include "engine/ProgramTexts.h"
#include "ui/PrintLayout.h"

namespace lorvik {

namespace {

// The printer's device context that the print dialog returned; the job owns
// it and deletes it at its end.
class PrinterDc {
public:
    explicit PrinterDc(HDC dc = nullptr) : m_dc(dc) {}
    ~PrinterDc() {
        if (m_dc) DeleteDC(m_dc);
    }
    PrinterDc(PrinterDc&& other) noexcept : m_dc(std::exchange(other.m_dc, nullptr)) {}
    PrinterDc(const PrinterDc&) = delete;
    PrinterDc& operator=(const PrinterDc&) = delete;
    PrinterDc& operator=(PrinterDc&&) = delete;

    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
};

// The job's font; deleted at the job's end.
class GdiFont {
public:
    GdiFont() = default;
    ~GdiFont() {
        if (m_font) DeleteObject(m_font);
    }
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;

    void Reset(HFONT font) {
        if (m_font) DeleteObject(m_font);
        m_font = font;
    }
    HFONT Get() const { return m_font; }

private:
    HFONT m_font = nullptr;
};

// A font selected into a device context; the font that was selected before
// is put back when this ends, so that the job's own font is no longer in use
// when it is deleted.
class FontSelection {
public:
    FontSelection(HDC dc, HFONT font) : m_dc(dc), m_previous(SelectObject(dc, font)) {}
    ~FontSelection() {
        if (Selected()) SelectObject(m_dc, m_previous);
    }
    FontSelection(const FontSelection&) = delete;
    FontSelection& operator=(const FontSelection&) = delete;

    bool Selected() const { return m_previous != nullptr && m_previous != HGDI_ERROR; }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

std::wstring WideOf(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// The system's print dialog for the whole document: no page range, no
// selection, no printing to a file; copies and collation are the printer
// driver's. The dialog's choice of printer and settings lives only as long
// as this job: nothing about printers is remembered between jobs.
PrinterDc ChoosePrinter(HWND owner) {
    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIESANDCOLLATE;
    const bool confirmed = PrintDlgW(&dialog) != FALSE;
    if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
    PrinterDc printer(dialog.hDC);
    if (!confirmed) return PrinterDc{};
    return printer;
}

// 9-point "Courier New" (90 tenths of a point) at the printer's vertical
// resolution, the result box's face, in the default character set.
HFONT CreateRecapFont(HDC dc) {
    const int height = -MulDiv(90, GetDeviceCaps(dc, LOGPIXELSY), 720);
    return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
}

void PrintJob(HWND owner, std::u16string_view text) {
    // Declared before the device context, so that it is deleted after it:
    // the font is never deleted while a device context may hold it.
    GdiFont font;
    const PrinterDc printer = ChoosePrinter(owner);
    const HDC dc = printer.Get();
    if (!dc) return;
    font.Reset(CreateRecapFont(dc));
    if (!font.Get()) return;
    const FontSelection selection(dc, font.Get());
    if (!selection.Selected()) return;

    // The text taken as one run measures the font's line height on this
    // printer; rows are 110 % of it apart.
    const std::wstring whole = WideOf(text);
    SIZE extent{};
    if (!GetTextExtentPoint32W(dc, whole.c_str(), static_cast<int>(whole.size()), &extent)) return;
    const int h = PrintLineHeight(extent.cy);
    if (h <= 0) return;
    const std::vector<std::vector<std::u16string>> pages =
        PaginatePrintText(text, PrintLastRow(GetDeviceCaps(dc, VERTRES), h));

    const std::wstring name = WideOf(Utf8ToUtf16(Cp1250ToUtf8(kRecapitulationTitle)));
    DOCINFOW document{};
    document.cbSize = sizeof document;
    document.lpszDocName = name.c_str();
    if (StartDocW(dc, &document) <= 0) return;
    for (const std::vector<std::u16string>& page : pages) {
        // A page that cannot be started ends the document there.
        if (StartPage(dc) <= 0) break;
        int row = 0;
        for (const std::u16string& line : page) {
            // The point is the text's top-left corner (the default
            // alignment); what passes the page's right edge is cut off.
            const std::wstring wide = WideOf(line);
            TextOutW(dc, 2 * h, (row + 2) * h, wide.c_str(), static_cast<int>(wide.size()));
            ++row;
        }
        EndPage(dc);
    }
    EndDoc(dc);
}

}  // namespace

void PrintRecapitulation(HWND owner, std::string_view text) {
    if (text.empty()) return;
    try {
        PrintJob(owner, Utf8ToUtf16(Cp1250ToUtf8(text)));
    } catch (const std::exception&) {
        // Memory for the text or its pages: the job ends, the dialog goes on.
    }
}

}  // namespace lorvik
