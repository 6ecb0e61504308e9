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

#include <cstdlib>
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
LorvikRun Lorvik(Display display, const std::vector<std::string>& args) {
    test::TempDir dir;
    std::vector<std::string> command = {"/usr/bin/env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY"};
    if (display != Display::Given) command.insert(command.end(), {"-u", "DISPLAY"});
    if (display == Display::Unreachable) command.push_back("DISPLAY=:987");  // no X server there
    command.insert(command.end(), {"/usr/bin/timeout", "20", kLorvik});
    command.insert(command.end(), args.begin(), args.end());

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
        const char* displayCStr = std::getenv("DISPLAY");
        ASSERT_TRUE(displayCStr && *displayCStr) << "run by run-in-x.sh, with an X server";
    }
};

TEST_P(StartupTest, HelpAndVersionNeedNoWindow) {
    for (const char* option : {"--help", "-h"}) {
        const LorvikRun help = Lorvik(GetParam(), {option});
        EXPECT_EQ(help.exit, 0) << option << ": " << help.err;
        EXPECT_EQ(help.out.rfind("Usage: lorvik [FILE]\n", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("lorvik INPUT OUTPUT"), std::string::npos);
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
    EXPECT_EQ(run.err, "lorvik: unknown option '--hlep'\nTry 'lorvik --help'.\n");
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
            EXPECT_EQ(run.err.rfind("lorvik: the dialog cannot be shown: ", 0), 0u) << what << ": " << run.err;
            EXPECT_NE(run.err.find("The unattended check needs no display: lorvik INPUT OUTPUT\n"), std::string::npos)
                << what;
            EXPECT_EQ(run.err.find("qt."), std::string::npos) << what << ": Qt's own message: " << run.err;
            EXPECT_EQ(run.out, "");
        }
    }
}

}  // namespace
}  // namespace lorvik
