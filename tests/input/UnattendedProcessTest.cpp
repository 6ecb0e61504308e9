// lorvik INPUT OUTPUT run as a process, the way batch jobs run it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "base/Cp1250.h"
#include "engine/DataChecker.h"
#include "base/TextCodec.h"
#include "support/Process.h"
#include "support/SampleFiles.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"

namespace lorvik {
namespace {

using test::ReadFile;
using test::WriteFile;

// LORVIK_BINARY_DIR has to come from the build; the tests start the built program under it as a
// process of its own and do not call its code directly.
const std::string kLorvik = std::string(LORVIK_BINARY_DIR) + "/ui/lorvik";

// Inputs and outputs lie in m_dir, while m_tmp is handed to the program as its temporary folder.
// Kept apart, whatever is found in m_tmp at the end can only be something the program left there.
class UnattendedProcessTest : public ::testing::Test {
protected:
    // Input and output are the only arguments. TMPDIR has to point at m_tmp, or TearDown would
    // look for leftovers in a folder the program never used.
    test::ProcessResult Lorvik(const std::string& input, const std::string& output) {
        return test::RunProgram(kLorvik, {input, output}, {{"TMPDIR", m_tmp.Path().string()}});
    }

    // What the engine says of these bytes, checked in memory with the same
    // clock as the program.
    static std::string ExpectedProtocol(const std::string& bytes, const std::string& name) {
        test::ScriptedServices ui;
        CDataChecker checker;
        // For a file in volumes, bytes must be the joined data and name that of the first volume.
        checker.RunOnData(bytes, name, test::ByteSum(bytes), ui);
        return checker.GetProtocol();
    }

    // Runs after a failed test too. ADD_FAILURE does not stop the loop, so every leftover is
    // named.
    void TearDown() override {
        for (const auto& entry : std::filesystem::directory_iterator(m_tmp.Path())) {
            ADD_FAILURE() << "left behind: " << entry.path();
        }
    }

    // The program is given no date by these tests, so the samples are dated by the system clock.
    const LocalDate m_today = SystemClock().Today();
    test::TempDir m_tmp;
    test::TempDir m_dir;
};

TEST_F(UnattendedProcessTest, ValidFileGivesTheProtocolAndZero) {
    const std::string bytes = test::ValidSample(m_today);
    WriteFile(m_dir / "12345678.01A", bytes);
    const auto run = Lorvik(m_dir / "12345678.01A", m_dir / "out.txt");
    EXPECT_EQ(run.exit, 0) << run.err;
    const std::string output = ReadFile(m_dir / "out.txt");
    EXPECT_EQ(output, ExpectedProtocol(bytes, "12345678.01A"));
    // rfind with position 0 tries offset 0 alone, so this asks whether the protocol begins with
    // the version line.
    EXPECT_EQ(output.rfind("Verze kontr. programu:    1.1.8.0\r\n", 0), 0u);
    EXPECT_EQ(output.find("Opravte si"), std::string::npos);
}

TEST_F(UnattendedProcessTest, FaultyFileGivesTheErrorFormAndZero) {
    std::string bytes = test::ValidSample(m_today);
    // The offset counts from the B of the tag: BZ: takes 0 to 2 and 11 takes 3 and 4, so 10 is the
    // sixth character after them.
    bytes[bytes.find("BZ:11") + 10] = 'X';  // a letter in the amount
    WriteFile(m_dir / "12345678.01A", bytes);
    const auto run = Lorvik(m_dir / "12345678.01A", m_dir / "out.txt");
    // Faulty data is a result of the check, not a failure of the run, hence still 0.
    EXPECT_EQ(run.exit, 0);
    const std::string output = ReadFile(m_dir / "out.txt");
    // The output is in code page 1250 and this source in UTF-8; without the suffix the accented
    // letters would not match.
    EXPECT_NE(output.find("\r\n    Opravte si první chybu v datech a opakujte test!\r\n\r\n"_w1250), std::string::npos);
    EXPECT_NE(output.find("V částce se musí vyskytovat pouze čísla."_w1250), std::string::npos);
}

// The contents are valid, so only the name can be the cause. The text gives the exit number in
// hexadecimal: 0x57 is 5 * 16 + 7 = 87.
TEST_F(UnattendedProcessTest, NameAgainstTheConventionGives87AndTheFailureText) {
    WriteFile(m_dir / "data.txt", test::ValidSample(m_today));
    const auto run = Lorvik(m_dir / "data.txt", m_dir / "out.txt");
    EXPECT_EQ(run.exit, 87);
    EXPECT_EQ(ReadFile(m_dir / "out.txt"),
              "Při zpracování souboru se vyskytla chyba 0x000000057\r\nParametr není správný.\r\n"_w1250);
}

// A kernel level asked for that this program and processor do not have is
// a mistake to be told, not a level silently put in its place.
TEST_F(UnattendedProcessTest, AnUnknownKernelLevelStopsBeforeTheCheck) {
    WriteFile(m_dir / "12345678.01A", test::ValidSample(m_today));
    // Names must match to the letter: besides an unknown name, one in upper case and one with a
    // trailing blank are refused.
    for (const char* level : {"avx3", "SSE2", "scalar "}) {
        const auto run = test::RunProgram(kLorvik, {m_dir / "12345678.01A", m_dir / "out.txt"},
                                          {{"TMPDIR", m_tmp.Path().string()}, {"LORVIK_KERNELS", level}});
        EXPECT_EQ(run.exit, 87) << level;
        EXPECT_NE(run.err.find(std::string("LORVIK_KERNELS=") + level + " names no kernel level"), std::string::npos)
            << run.err;
        // Also needed by the run below, which writes to the same path and would be refused if the
        // file existed.
        EXPECT_FALSE(std::filesystem::exists(m_dir / "out.txt"));
    }
    // The same variable with a proper name passes, so the refusals above came from the value and
    // not from the variable being set.
    const auto scalar = test::RunProgram(kLorvik, {m_dir / "12345678.01A", m_dir / "out.txt"},
                                         {{"TMPDIR", m_tmp.Path().string()}, {"LORVIK_KERNELS", "scalar"}});
    EXPECT_EQ(scalar.exit, 0) << scalar.err;
}

// Exit 80 comes although the input is valid, and the old contents stay as they were.
TEST_F(UnattendedProcessTest, ExistingOutputIsNeverTouched) {
    WriteFile(m_dir / "12345678.01A", test::ValidSample(m_today));
    WriteFile(m_dir / "out.txt", "keep me");
    EXPECT_EQ(Lorvik(m_dir / "12345678.01A", m_dir / "out.txt").exit, 80);
    EXPECT_EQ(ReadFile(m_dir / "out.txt"), "keep me");
}

TEST_F(UnattendedProcessTest, OutputInAMissingFolder) {
    WriteFile(m_dir / "12345678.01A", test::ValidSample(m_today));
    EXPECT_EQ(Lorvik(m_dir / "12345678.01A", m_dir / "no/out.txt").exit, 3);
    // A failed input and an output that cannot be made: the output's number.
    EXPECT_EQ(Lorvik(m_dir / "missing.01A", m_dir / "no/out.txt").exit, 3);
    // The program does not create the missing folder on its own.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "no"));
}

// The failure text still goes to the output file, in code page 1250, while the message on the
// error stream is matched as UTF-8.
TEST_F(UnattendedProcessTest, MissingInputEndsWithItsErrorNumber) {
    const auto run = Lorvik(m_dir / "12345678.01A", m_dir / "out.txt");
    EXPECT_EQ(run.exit, 2);
    EXPECT_EQ(ReadFile(m_dir / "out.txt"),
              "Při zpracování souboru se vyskytla chyba 0x000000002\r\nSystém nemůže nalézt uvedený soubor.\r\n"_w1250);
    EXPECT_NE(run.err.find("Nastala chyba při zpracování vstupního souboru!"), std::string::npos);
}

TEST_F(UnattendedProcessTest, VolumesAreJoinedWhenTheyExist) {
    for (const char* eol : {"\r\n", "\r"}) {
        for (int volumeCount : {2, 3}) {
            const std::string bytes = test::ValidSample(m_today, eol, 5);
            const std::size_t part = bytes.size() / static_cast<std::size_t>(volumeCount);
            for (int v = 0; v < volumeCount; ++v) {
                const std::size_t from = part * static_cast<std::size_t>(v);
                // The last volume takes the remainder of the division: 100 bytes in 3 volumes give
                // 33, 33 and 34. The cuts pay no heed to where records end.
                const std::size_t count = v + 1 == volumeCount ? std::string::npos : part;
                WriteFile(m_dir / (std::string("12345678.01") + static_cast<char>('A' + v)), bytes.substr(from, count));
            }
            // For a lone CR, eol[1] is the terminating NUL, which picks "cr". Each round needs an
            // output name of its own, since an existing output is refused.
            const std::string out = m_dir / ("out" + std::to_string(volumeCount) + (eol[1] ? "crlf" : "cr"));
            EXPECT_EQ(Lorvik(m_dir / "12345678.01A", out).exit, 0);
            EXPECT_EQ(ReadFile(out), ExpectedProtocol(bytes, "12345678.01A")) << volumeCount << " volumes";
            // The two-volume round with CR follows the three-volume one with CR LF and must not
            // find its third volume. Removing a file that is not there is no error.
            std::filesystem::remove(m_dir / "12345678.01C");
        }
    }
}

TEST_F(UnattendedProcessTest, EndTestCases) {
    const std::string valid = test::ValidSample(m_today);
    // A null expectedText asks for the whole protocol of both volumes joined; otherwise it is
    // enough that the text occurs in the output.
    const struct {
        std::string first;
        std::string second;  // the continuation volume, if any
        const char* expectedText;
    } cases[] = {
        {test::ValidSample(m_today, "\n"), "", "Úvodní věta nemá správnou délku!"},
        {valid + "\x1A", "", "za koncovou větou jsou nadbytečné znaky!"},
        {valid + "\r\n", "", "za koncovou větou jsou nadbytečné znaky!"},
        {valid.substr(0, 40), "", "Úvodní věta nemá správnou délku!"},
        {valid.substr(0, valid.size() - 30), valid.substr(valid.size() - 30), nullptr},  // trailer split
    };
    int n = 0;
    for (const auto& c : cases) {
        // A folder for each case keeps a second volume from being taken up by a later case, and
        // out.txt is always new.
        const std::string dir = m_dir / ("case" + std::to_string(++n));
        std::filesystem::create_directory(dir);
        WriteFile(dir + "/12345678.01A", c.first);
        if (!c.second.empty()) WriteFile(dir + "/12345678.01B", c.second);
        EXPECT_EQ(Lorvik(dir + "/12345678.01A", dir + "/out.txt").exit, 0);
        const std::string output = ReadFile(dir + "/out.txt");
        if (c.expectedText) {
            EXPECT_NE(output.find(Utf8ToCp1250(c.expectedText)), std::string::npos) << "case " << n;
        } else {
            EXPECT_EQ(output, ExpectedProtocol(c.first + c.second, "12345678.01A")) << "case " << n;
        }
    }
}

// An empty file is warned of on the error stream and then checked all the same, so the protocol
// misses both the header and the trailer.
TEST_F(UnattendedProcessTest, ZeroLengthInputIsCheckedOverNoData) {
    WriteFile(m_dir / "12345678.01A", "");
    const auto run = Lorvik(m_dir / "12345678.01A", m_dir / "out.txt");
    EXPECT_EQ(run.exit, 0);
    EXPECT_NE(run.err.find("Vstupní soubor má nulovou délku!"), std::string::npos);
    const std::string output = ReadFile(m_dir / "out.txt");
    EXPECT_NE(output.find("Úvodní věta nemá správnou délku!"_w1250), std::string::npos);
    EXPECT_NE(output.find("Kontrolní program očekává koncovou větu!"_w1250), std::string::npos);
}

TEST_F(UnattendedProcessTest, QuestionsOnATerminal) {
    // With LF line ends the trailer is not recognised as the end of the data, so the program asks
    // for a further volume.
    WriteFile(m_dir / "12345678.01A", test::ValidSample(m_today, "\n"));
    {
        test::TerminalProcess lorvik(kLorvik, {m_dir / "12345678.01A", m_dir / "out1.txt"},
                                      {{"TMPDIR", m_tmp.Path().string()}});
        ASSERT_TRUE(lorvik.WaitFor("Předpokládám, že data pokračují v souboru: 12345678.01B")) << lorvik.Output();
        ASSERT_TRUE(lorvik.WaitFor("Ano [a] / Ne [n] / Storno [s]? ")) << lorvik.Output();
        // Typed only once the prompt has appeared. No means that nothing follows, and the check
        // goes on with the data at hand.
        lorvik.Type("n\n");
        EXPECT_EQ(lorvik.Wait(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(m_dir / "out1.txt"));
    {
        test::TerminalProcess lorvik(kLorvik, {m_dir / "87654321.01A", m_dir / "out2.txt"},
                                      {{"TMPDIR", m_tmp.Path().string()}});
        ASSERT_TRUE(lorvik.WaitFor("Vložte médium se souborem " + (m_dir / "87654321.01A") + "!")) << lorvik.Output();
        ASSERT_TRUE(lorvik.WaitFor("OK [o] / Storno [s]? "));
        lorvik.Type("s\n");
        // An exit status keeps the low eight bits: 1223 - 4 * 256 = 199. The output file below has
        // the number whole, as 0x4C7.
        EXPECT_EQ(lorvik.Wait(), 199);  // 1223 in eight bits
    }
    EXPECT_EQ(ReadFile(m_dir / "out2.txt").rfind("Při zpracování souboru se vyskytla chyba 0x0000004C7\r\n"_w1250, 0), 0u);
}

}  // namespace
}  // namespace lorvik
