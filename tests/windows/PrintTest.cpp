// "&Tisk" of lorvik.exe's dialog under Wine, printed for real: Wine's
// PostScript driver sends the job to a CUPS queue of the cups-pdf backend,
// which makes a PDF file of it, and the PDF is read back with poppler's
// pdftotext and pdfinfo (Linux programs, which a Wine process starts like its
// own). tests/windows/print_test.sh runs this test: it starts a CUPS server
// of its own with that queue as the default printer and gives the folder of
// the PDF files in LORVIK_PRINT_DIR (a Linux path), where the test keeps
// the output of the Linux programs as well.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/TextCodec.h"
#include "support/SampleFiles.h"
#include "support/TempDir.h"
#include "windows/DialogDriver.h"

namespace lorvik::test {
namespace {

// What a Linux program wrote to its standard output, and its exit code (-1
// when it did not end within a minute).
struct LinuxRun {
    int exitCode = -1;
    std::string output;
};

// Runs a shell command line of Linux programs in folder. Wine starts a Linux
// program as it is, but does not learn when it ends: the handle it gives is
// signalled at once. So the command line writes its exit code into a file
// of its own last, and the test waits for that file.
LinuxRun RunLinux(const std::string& commandLine, const std::string& folder) {
    static int runs = 0;
    const std::string base = folder + "/run-" + std::to_string(++runs);
    std::wstring line = Wide("/bin/sh -c \"(" + commandLine + ") >'" + base + ".out'; echo $? >'" + base +
                             ".tmp'; mv '" + base + ".tmp' '" + base + ".rc'\"");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return {};
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::string rcFile = DosPath(base + ".rc");
    LinuxRun run;
    if (!WaitFor([&] { return GetFileAttributesA(rcFile.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000)) return run;
    run.exitCode = std::stoi(ReadFile(rcFile));
    run.output = ReadFile(DosPath(base + ".out"));
    return run;
}

// Wine's PostScript driver names the glyph of "-" "hyphen", and the PDF
// that ghostscript makes of it gives that glyph back as the soft hyphen.
std::wstring WithHyphens(std::wstring text) {
    std::replace(text.begin(), text.end(), L'\u00AD', L'-');
    return text;
}

// The lines of a text with every run of spaces as one space, without the
// spaces and form feeds at their ends and the empty lines at the text's
// end. pdftotext -layout guesses columns from the places of the words and
// may miss one by a space; where the columns stand exactly is read from the
// words' boxes (Rows).
std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::wistringstream in(WithHyphens(text));
    for (std::wstring line; std::getline(in, line);) {
        line = std::regex_replace(line, std::wregex(L" +"), L" ");
        while (!line.empty() && (line.back() == L' ' || line.back() == L'\r' || line.back() == L'\f')) line.pop_back();
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// One word as pdftotext -bbox gives it, in points from the page's top left.
struct PdfWord {
    int page = 0;
    double left = 0;
    double top = 0;
    double right = 0;
    std::wstring text;
};

std::vector<PdfWord> Words(const std::wstring& bbox) {
    static const std::wregex pattern(
        LR"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    int page = -1;
    for (auto it = std::wsregex_iterator(bbox.begin(), bbox.end(), pattern); it != std::wsregex_iterator(); ++it) {
        const std::wsmatch& match = *it;
        if (match.str(0) == L"<page ") {
            ++page;
            continue;
        }
        std::wstring text = WithHyphens(match.str(4));
        for (const auto& [entity, character] : {std::pair{L"&lt;", L"<"}, std::pair{L"&gt;", L">"},
                                                std::pair{L"&quot;", L"\""}, std::pair{L"&amp;", L"&"}}) {
            text = std::regex_replace(text, std::wregex(entity), character);
        }
        words.push_back({page, std::stod(match.str(1)), std::stod(match.str(2)), std::stod(match.str(3)), text});
    }
    return words;
}

// Row height and the place of the first row's first character on the
// default printer, in points, as the printout must have them: rows 110 % of
// the height of 9-point "Courier New" on that printer apart, two rows from
// the left and the top of its printable area.
struct RowGrid {
    double rowHeight = 0;
    double left = 0;
    double top = 0;
};

RowGrid GridOfDefaultPrinter() {
    wchar_t name[256] = {};
    DWORD size = 256;
    if (!GetDefaultPrinterW(name, &size)) return {};
    const HDC dc = CreateDCW(nullptr, name, nullptr, nullptr);
    if (!dc) return {};
    const HFONT font = CreateFontW(-MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                   FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   FIXED_PITCH | FF_MODERN, L"Courier New");
    const HGDIOBJ previous = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    DeleteObject(font);
    const int h = metrics.tmHeight * 11 / 10;
    const double pointsX = 72.0 / GetDeviceCaps(dc, LOGPIXELSX);
    const double pointsY = 72.0 / GetDeviceCaps(dc, LOGPIXELSY);
    const RowGrid grid{h * pointsY, (GetDeviceCaps(dc, PHYSICALOFFSETX) + 2 * h) * pointsX,
                       (GetDeviceCaps(dc, PHYSICALOFFSETY) + 2 * h) * pointsY};
    DeleteDC(dc);
    return grid;
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* printDir = std::getenv("LORVIK_PRINT_DIR");
        ASSERT_NE(printDir, nullptr) << "run by tests/windows/print_test.sh, which starts the CUPS queue";
        m_printDir = printDir;
        SYSTEMTIME now{};
        GetLocalTime(&now);
        m_input = m_dir / "12345678.01A";
        WriteFile(m_input, ValidSample(LocalDate{now.wYear, now.wMonth, now.wDay}, "\r\n", 3));
        m_pdfsBefore = Pdfs();
        m_jobsBefore = Jobs();
    }

    // The PDF files the queue has written so far, by name.
    std::set<std::string> Pdfs() const {
        std::set<std::string> names;
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW(Wide(DosPath(m_printDir + "/*.pdf")).c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            names.insert(Utf8Of(found.cFileName));
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

    // How many jobs the CUPS server has had, done or not; -1 when lpstat fails.
    int Jobs() const {
        const LinuxRun run = RunLinux("lpstat -W all -o", m_printDir);
        if (run.exitCode != 0) return -1;
        return static_cast<int>(std::count(run.output.begin(), run.output.end(), '\n'));
    }

    // The PDF files that came since the test began; waits up to a minute
    // for count of them, each complete enough for pdfinfo.
    std::vector<std::string> NewPdfs(std::size_t count) const {
        std::vector<std::string> fresh;
        WaitFor(
            [&] {
                fresh.clear();
                for (const std::string& name : Pdfs()) {
                    if (!m_pdfsBefore.contains(name)) fresh.push_back(m_printDir + "/" + name);
                }
                if (fresh.size() < count) return false;
                return std::all_of(fresh.begin(), fresh.end(), [&](const std::string& pdf) {
                    return RunLinux("pdfinfo '" + pdf + "'", m_printDir).exitCode == 0;
                });
            },
            60000);
        return fresh;
    }

    // Standard output of a poppler tool, UTF-8 to UTF-16.
    std::wstring PdfTool(const std::string& commandLine) const {
        const LinuxRun run = RunLinux(commandLine, m_printDir);
        EXPECT_EQ(run.exitCode, 0) << commandLine;
        return Wide(run.output);
    }

    std::string m_printDir;
    TempDir m_dir;
    std::string m_input;
    std::set<std::string> m_pdfsBefore;
    int m_jobsBefore = 0;
};

TEST_F(PrintTest, TiskPrintsTheResultBoxRowForRowAsRekapitulace) {
    ASSERT_GE(m_jobsBefore, 0) << "lpstat must reach the test's CUPS server";
    Program program(L"\"" + Wide(m_input) + L"\"");
    const HWND dialog = program.Window(kMainCaption);
    ASSERT_NE(dialog, nullptr);
    Activate(dialog);
    Press({VK_MENU, 'K'});
    ASSERT_TRUE(WaitFor([&] { return Enabled(dialog, kIdCheck) && Enabled(dialog, kIdPrint); }));
    const std::wstring protocol = TextOf(GetDlgItem(dialog, kIdResult));
    ASSERT_GT(protocol.size(), 100u);

    // Alt+T opens the system's print dialog over the dialog; Enter prints
    // on the default printer, the test's queue.
    Press({VK_MENU, 'T'});
    HWND printDialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (printDialog = OwnedDialogInFront(dialog)) != nullptr; }));
    Press({VK_RETURN});
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(printDialog) && GetForegroundWindow() == dialog; }));

    const std::vector<std::string> pdfs = NewPdfs(1);
    ASSERT_EQ(pdfs.size(), 1u);
    const std::string pdf = "'" + pdfs[0] + "'";
    const std::wstring info = PdfTool("pdfinfo " + pdf);
    EXPECT_TRUE(std::regex_search(info, std::wregex(LR"((^|\n)Title: +Rekapitulace\n)"))) << Utf8Of(info);
    EXPECT_TRUE(std::regex_search(info, std::wregex(LR"(\nPages: +1\n)"))) << Utf8Of(info);

    // Every line of the box is one row, the blank lines between the
    // protocol's sections too.
    const std::vector<std::wstring> shown = Lines(protocol);
    EXPECT_EQ(Lines(PdfTool("pdftotext -layout " + pdf + " -")), shown);

    // Each character stands in its column of the fixed-pitch font and each
    // line on its row: the columns of the recapitulation stay aligned, the
    // rows are h apart and start 2 h from the left and the top.
    const RowGrid grid = GridOfDefaultPrinter();
    ASSERT_GT(grid.rowHeight, 5.0);
    const std::vector<PdfWord> words = Words(PdfTool("pdftotext -bbox " + pdf + " -"));
    ASSERT_FALSE(words.empty());
    const double pitch = (words[0].right - words[0].left) / static_cast<double>(words[0].text.size());
    const double top = words[0].top;
    EXPECT_NEAR(words[0].left, grid.left, 0.5);
    EXPECT_NEAR(top, grid.top, 1.5) << "the first row's top edge";
    std::vector<std::wstring> rows;
    for (const PdfWord& word : words) {
        const double row = (word.top - top) / grid.rowHeight;
        const double column = (word.left - grid.left) / pitch;
        EXPECT_NEAR(row, std::round(row), 0.05) << Utf8Of(word.text);
        EXPECT_NEAR(column, std::round(column), 0.05) << Utf8Of(word.text);
        EXPECT_EQ(word.page, 0);
        const auto r = static_cast<std::size_t>(std::lround(row));
        const auto c = static_cast<std::size_t>(std::lround(column));
        if (rows.size() <= r) rows.resize(r + 1);
        if (rows[r].size() < c) rows[r].resize(c, L' ');
        rows[r].replace(c, word.text.size(), word.text);
    }
    std::vector<std::wstring> shownExactly;
    std::wistringstream box(protocol);
    for (std::wstring line; std::getline(box, line);) {
        while (!line.empty() && (line.back() == L'\r' || line.back() == L' ')) line.pop_back();
        shownExactly.push_back(line);
    }
    while (!shownExactly.empty() && shownExactly.back().empty()) shownExactly.pop_back();
    EXPECT_EQ(rows, shownExactly);

    // The dialog stays as it was.
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kIdResult)), protocol);
    EXPECT_TRUE(Enabled(dialog, kIdPrint));
    Press({VK_ESCAPE});
    EXPECT_EQ(program.ExitCode(), 0);
}

TEST_F(PrintTest, NothingIsPrintedFromAnEmptyBoxOrACancelledPrintDialog) {
    ASSERT_GE(m_jobsBefore, 0) << "lpstat must reach the test's CUPS server";
    Program program(L"\"" + Wide(m_input) + L"\"");
    const HWND dialog = program.Window(kMainCaption);
    ASSERT_NE(dialog, nullptr);
    Activate(dialog);

    // Before a check the box is empty and "&Tisk" off: Alt+T opens nothing.
    EXPECT_FALSE(Enabled(dialog, kIdPrint));
    Press({VK_MENU, 'T'});
    EXPECT_FALSE(WaitFor([&] { return OwnedDialogInFront(dialog) != nullptr; }, 2000));

    // Esc in the print dialog gives up the job before it reaches the queue.
    Press({VK_MENU, 'K'});
    ASSERT_TRUE(WaitFor([&] { return Enabled(dialog, kIdCheck) && Enabled(dialog, kIdPrint); }));
    Press({VK_MENU, 'T'});
    HWND printDialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (printDialog = OwnedDialogInFront(dialog)) != nullptr; }));
    Press({VK_ESCAPE});
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(printDialog) && GetForegroundWindow() == dialog; }));
    EXPECT_EQ(program.ExitCode(3000), -1) << "the dialog goes on";

    EXPECT_EQ(Jobs(), m_jobsBefore);
    EXPECT_EQ(Pdfs(), m_pdfsBefore);
    EXPECT_NE(TextOf(GetDlgItem(dialog, kIdResult)), L"");
    Press({VK_ESCAPE});
    EXPECT_EQ(program.ExitCode(), 0);
}

}  // namespace
}  // namespace lorvik::test
