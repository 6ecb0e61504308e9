// Property of the input assembly over generated valid files: a file cut
// into volumes anywhere is checked exactly like the file in one piece.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "input/CheckRun.h"
#include "property/PropertySupport.h"
#include "support/TempDir.h"

namespace lorvik::prop {
namespace {

// The temporary files of the assembly go to a private folder, so that the
// property can see that none is left behind.
const test::TempDir& TempFolder() {
    static const test::TempDir folder;
    static const bool set = ::setenv("TMPDIR", folder.Path().c_str(), 1) == 0;
    (void)set;
    return folder;
}

std::string ProtocolOfFile(const std::string& path, const LocalDate& today, test::ScriptedServices& ui) {
    const FixedDateClock clock(today);
    CDataChecker checker(clock);
    RC_ASSERT(lorvik::Run(checker, path, ui) == kErrorSuccess);
    return checker.GetProtocol();
}

// The folders of the cases are made in the same temporary folder; the
// assembly's own files are those whose names begin with SBU.
int TemporaryFilesIn(const std::filesystem::path& folder) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        n += entry.path().filename().string().rfind("SBU", 0) == 0;
    }
    return n;
}

int ContinuationQuestions(const test::ScriptedServices& ui) {
    return static_cast<int>(std::count_if(ui.boxes.begin(), ui.boxes.end(), [](const auto& box) {
        return box.buttons == MsgButtons::YesNoCancel;
    }));
}

// Two or three volumes, cut at any offsets (empty volumes included). The
// next volume is asked for, and answered Yes (the volumes copied), or, with
// nobody to ask, taken because it exists (the volumes read where they are),
// until the joined data ends with a complete trailer record. One cut changes what is read: between the CR and the LF that end
// the trailer record. The data is complete at that CR, so the LF in the
// next volume is never read, and the protocol is that of the file without
// its last byte.
RC_GTEST_PROP(VolumeProperties, SplitAnywhereGivesTheProtocolOfTheWholeFile, ()) {
    const test::TempDir& temp = TempFolder();
    GeneratedFile file = PickValidFile(20);
    if (*rc::gen::arbitrary<bool>().as("CR-only line ends")) {
        gen::GenOptions options = file.options;
        options.crOnly = true;
        file.bytes = gen::GenerateDataFile(options);
    }
    const std::string& bytes = file.bytes;
    const std::size_t byteCount = bytes.size();
    const int volumeCount = *rc::gen::inRange(2, 4).as("volumes");
    // Cuts anywhere, and often in the last 60 bytes, where the end test
    // looks and the trailer record stands, or around its line end.
    const auto nearEnd = [byteCount](std::size_t n) {
        return rc::gen::inRange<std::size_t>(byteCount - std::min(byteCount, n), byteCount + 1);
    };
    const auto anyCut = rc::gen::oneOf(rc::gen::inRange<std::size_t>(0, byteCount + 1), nearEnd(60), nearEnd(3));
    std::vector<std::size_t> cuts =
        *rc::gen::container<std::vector<std::size_t>>(static_cast<std::size_t>(volumeCount - 1), anyCut).as("cuts");
    std::sort(cuts.begin(), cuts.end());
    const bool interactive = *rc::gen::arbitrary<bool>().as("somebody answers");

    test::TempDir dir;
    std::filesystem::create_directory(dir.Path() / "whole");
    test::WriteFile(dir / "whole/12345678.01A", bytes);
    std::vector<std::size_t> ends = cuts;
    ends.push_back(byteCount);
    std::size_t from = 0;
    for (std::size_t v = 0; v < ends.size(); ++v) {
        test::WriteFile(dir / (std::string("12345678.01") + static_cast<char>('A' + v)), bytes.substr(from, ends[v] - from));
        from = ends[v];
    }

    const bool crLf = bytes.size() >= 2 && bytes.compare(byteCount - 2, 2, "\r\n") == 0;
    int expectedQuestions = 0;
    std::size_t read = byteCount;
    for (std::size_t end : ends) {
        if (end == byteCount || (crLf && end == byteCount - 1)) {
            read = end;
            break;
        }
        ++expectedQuestions;
    }

    test::ScriptedServices wholeUi;
    const std::string whole = ProtocolOfFile(dir / "whole/12345678.01A", file.options.today, wholeUi);
    test::ScriptedServices ui;
    ui.SetInteractive(interactive);
    const std::string joined = ProtocolOfFile(dir / "12345678.01A", file.options.today, ui);

    RC_ASSERT(ContinuationQuestions(wholeUi) == 0);
    RC_ASSERT(ContinuationQuestions(ui) == (interactive ? expectedQuestions : 0));
    // With nobody to ask, the volumes are read where they are; each one taken
    // is told instead of asked for.
    RC_ASSERT(static_cast<int>(ui.decisions.size()) == (interactive ? 0 : expectedQuestions));
    RC_ASSERT(TemporaryFilesIn(temp.Path()) == 0);
    RC_ASSERT(whole.find("Opravte si") == std::string::npos);
    if (read == byteCount) {
        RC_ASSERT(joined == whole);
    } else {
        test::ScriptedServices memoryUi;
        const FixedDateClock clock(file.options.today);
        CDataChecker checker(clock);
        checker.RunOnData(bytes.substr(0, read), "12345678.01A", ByteSum(bytes.substr(0, read)), memoryUi);
        RC_ASSERT(joined == checker.GetProtocol());
        RC_ASSERT(WithoutChecksumLine(joined) == WithoutChecksumLine(whole));
    }
}

}  // namespace
}  // namespace lorvik::prop
