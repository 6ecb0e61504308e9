#include "ui/win32/PrintJob.h"

#include <commdlg.h>

#include <exception>
#include <string>
#include <vector>

#include "base/TextCodec.h"
#include "engine/ProgramTexts.h"
#include "ui/dialog/PrintLayout.h"

namespace lorvik::win32 {

namespace {

// The system's print dialog for the whole document: no page range, no
// selection, no printing to a file; copies and collation are the printer
// driver's. The dialog's choice of printer and settings lives only as long
// as this job: nothing about printers is remembered between jobs.
OwnedDc ChoosePrinter(HWND owner) {
    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIESANDCOLLATE;
    const bool confirmed = PrintDlgW(&dialog) != FALSE;
    if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
    OwnedDc printer(dialog.hDC);
    if (!confirmed) return OwnedDc{};
    return printer;
}

void PrintJob(HWND owner, std::u16string_view text) {
    // Declared before the device context, so that it is deleted after it:
    // the font is never deleted while a device context may hold it.
    GdiFont font;
    const OwnedDc printer = ChoosePrinter(owner);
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

    const std::wstring name = Wide(kRecapitulationTitle);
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

}  // namespace lorvik::win32
