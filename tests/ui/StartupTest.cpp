// lorvik started as a user starts it from a shell, with and without a
// graphical display: --help and --version answer in both cases; the dialog
// without a display ends with a message that names the unattended check and
// with the documented exit status, not with Qt's abort. Run by run-in-x.sh,
// so that there is a display to take away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/ProgramVersion.h"
#include "support/TempDir.h"

extern char** environ;

namespace lorvik {
namespace {

const std::string kLorvik = std::string(LORVIK_BINARY_DIR) + "/ui/lorvik";

struct LorvikRun {
    int exit = -1;  // 124 when it was still running after 20 seconds
    std::string out;
    std::string err;
};

enum class Display { Given, None, Unreachable };

// lorvik with args, under a time limit, with the display as asked for.
LorvikRun Lorvik(Display display, const std::vector<std::string>& args, const std::string& program = kLorvik) {
    test::TempDir dir;
    std::vector<std::string> command = {"/usr/bin/env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY"};
    if (display != Display::Given) command.insert(command.end(), {"-u", "DISPLAY"});
    if (display == Display::Unreachable) command.push_back("DISPLAY=:987");  // no X server there
    // Settings of the environment (NAME=value) go before the program.
    for (const std::string& arg : args) {
        if (arg.find('=') != std::string::npos) command.push_back(arg);
    }
    command.insert(command.end(), {"/usr/bin/timeout", "20", program});
    for (const std::string& arg : args) {
        if (arg.find('=') == std::string::npos) command.push_back(arg);
    }

    const std::string out = dir / "out", err = dir / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT, 0600);
    std::vector<char*> argv;
    for (std::string& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    LorvikRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = test::ReadFile(out);
    run.err = test::ReadFile(err);
    return run;
}

class StartupTest : public ::testing::TestWithParam<Display> {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display) << "run by run-in-x.sh, with an X server";
    }
};

TEST_P(StartupTest, HelpAndVersionNeedNoWindow) {
    for (const char* option : {"--help", "-h"}) {
        const LorvikRun help = Lorvik(GetParam(), {option});
        EXPECT_EQ(help.exit, 0) << option << ": " << help.err;
        // Czech, as UTF-8 on a Linux terminal; options and statuses as scripts know them.
        EXPECT_EQ(help.out.rfind("Použití: lorvik [SOUBOR]\n", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("lorvik VSTUP VÝSTUP"), std::string::npos);
        EXPECT_NE(help.out.find("--version"), std::string::npos);
        EXPECT_NE(help.out.find("kódem 21"), std::string::npos);
        EXPECT_EQ(help.err, "");
    }
    const LorvikRun version = Lorvik(GetParam(), {"--version"});
    EXPECT_EQ(version.exit, 0) << version.err;
    EXPECT_EQ(version.out, "lorvik " + GetProgramVersion() + "\n");
    EXPECT_EQ(version.err, "");
}

TEST_P(StartupTest, UnknownOptionIsAnInvalidParameter) {
    const LorvikRun run = Lorvik(GetParam(), {"--hlep"});
    EXPECT_EQ(run.exit, 87);
    EXPECT_EQ(run.err, "lorvik: neznámý přepínač '--hlep'\nNápověda: lorvik --help\n");
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Display, StartupTest, ::testing::Values(Display::Given, Display::None, Display::Unreachable),
                         [](const auto& info) {
                             return std::string(info.param == Display::Given  ? "Given"
                                                : info.param == Display::None ? "None"
                                                                              : "Unreachable");
                         });

// The dialog, with or without a preset file, where there is no display or
// the one named cannot be opened.
TEST(DialogWithoutDisplay, TellsHowToCheckWithoutOne) {
    for (Display display : {Display::None, Display::Unreachable}) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"12345678.01A"}}) {
            const LorvikRun run = Lorvik(display, args);
            const std::string what = (display == Display::None ? "no DISPLAY, " : "unreachable DISPLAY, ") +
                                     std::to_string(args.size()) + " argument(s)";
            EXPECT_EQ(run.exit, 21) << what << ": " << run.err;
            const std::string reason = display == Display::None ? "není nastavena proměnná DISPLAY ani WAYLAND_DISPLAY"
                                                                : "nepodařilo se připojit ke grafickému displeji";
            EXPECT_EQ(run.err.rfind("lorvik: dialog nelze zobrazit: ", 0), 0u) << what << ": " << run.err;
            EXPECT_NE(run.err.find(reason), std::string::npos) << what << ": " << run.err;
            EXPECT_NE(run.err.find("Kontrola bez okna displej nepotřebuje: lorvik VSTUP VÝSTUP\n"), std::string::npos)
                << what;
            EXPECT_EQ(run.err.find("qt."), std::string::npos) << what << ": Qt's own message: " << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
}

// A plugin of Qt that cannot be loaded is not a missing display: the user
// is shown Qt's own messages, which name what is missing.
TEST(DialogWithoutDisplay, PluginThatCannotLoadIsNamed) {
    const LorvikRun run = Lorvik(Display::Given, {"QT_QPA_PLATFORM=nosuchplugin"});
    EXPECT_EQ(run.exit, 21) << run.err;
    EXPECT_NE(run.err.find("\"nosuchplugin\""), std::string::npos) << "Qt's message: " << run.err;
    EXPECT_NE(run.err.find("lorvik: dialog nelze zobrazit: nepodařilo se spustit zobrazovací modul Qt"),
              std::string::npos)
        << run.err;
}

// A copy of lorvik away from its dialog program says where it looked.
TEST(DialogWithoutDisplay, MissingDialogProgramIsNamedWithThePathsLookedAt) {
    test::TempDir dir;
    const std::filesystem::path copy = dir.Path() / "lorvik";
    std::filesystem::copy_file(kLorvik, copy);
    const LorvikRun run = Lorvik(Display::Given, {}, copy.string());
    EXPECT_EQ(run.exit, 21) << run.err;
    EXPECT_NE(run.err.find("program dialogu nebyl nalezen, hledán byl v "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find((dir.Path() / "lorvik-dialog").string()), std::string::npos) << run.err;
}

// A dialog program that is there but may not be run is said to be so, not
// to be missing.
TEST(DialogWithoutDisplay, DialogProgramThatCannotBeRunIsNamedSo) {
    test::TempDir dir;
    const std::filesystem::path copy = dir.Path() / "lorvik";
    std::filesystem::copy_file(kLorvik, copy);
    const std::filesystem::path dialog = dir.Path() / "lorvik-dialog";
    test::WriteFile(dialog.string(), "#!/bin/sh\n");
    std::filesystem::permissions(dialog, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const LorvikRun run = Lorvik(Display::Given, {}, copy.string());
    EXPECT_EQ(run.exit, 21) << run.err;
    EXPECT_NE(run.err.find("program dialogu " + dialog.string() + " existuje, ale není spustitelný"),
              std::string::npos)
        << run.err;
}

// The message boxes of the dialog are captioned with the name of the
// program the user started, lorvik, although the dialog is a program of
// its own that lorvik starts.
TEST(DialogCaption, MessageBoxesAreCaptionedWithTheProgramStarted) {
    test::TempDir dir;
    const std::string missing = dir / "12345678.01A";
    std::vector<std::string> command = {"/usr/bin/env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY", kLorvik,
                                        missing};
    std::vector<char*> argv;
    for (std::string& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // The main dialog with the file given; Alt+K presses "&Kontrola", and the
    // check asks for the medium of the missing file.
    const bool dialogShown = std::system("timeout 20 xdotool search --sync --onlyvisible --name 'Lorvik' >/dev/null") == 0;
    if (dialogShown) std::system("sleep 0.5; xdotool key alt+k");
    const bool boxCaptioned =
        dialogShown && std::system("timeout 20 xdotool search --sync --onlyvisible --name '^lorvik$' >/dev/null") == 0;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(boxCaptioned) << "no window captioned exactly \"lorvik\"";
}

}  // namespace
}  // namespace lorvik
