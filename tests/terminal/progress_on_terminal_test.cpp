// /w and /r on a real terminal (a tmux pane): one percentage overwritten in
// place, the closing line below it, and the cursor visible again when the
// command has ended, whether it succeeded or failed.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/terminal/tmux_session.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() {
    const char* value = std::getenv("TVN_BUILD_DIR");
    return value && *value ? value : TVN_TERMINAL_BUILD_DIR;
}

// A bound for each wait on the pane, generous for a loaded machine; a
// passing run waits only as long as the command takes.
constexpr std::chrono::seconds WAIT_LIMIT{60};

struct TerminalCase {
    const char* name;
    std::vector<std::string> setup;  // shell commands run in the bench directory first
    std::string command;             // typed into the pane
    std::vector<std::string> lines;  // the screen from the opening line on, up to the exit status
    int status;                      // the exit status: 2 when the job failed
};

const TerminalCase kCases[] = {
    {"WriteOk",
     {"tvnbench sample-image fw.bin"},
     "tvnprog /c 0 /w fw.bin",
     {"Writing 196608 bytes into flash: 100 %", "Write flash OK"},
     0},
    {"ReadOk",
     {},
     "tvnprog /c 1 /r back.bin",
     {"Writing 262144 bytes into file back.bin: 100 %", "Read flash OK"},
     0},
    // Three chunks verified (75 %), the fourth fails at its byte 5.
    {"WriteVerifyFault",
     {"head -c 4096 /dev/zero >zero.bin", "tvnbench fault 0 program-dead-at C05"},
     "tvnprog /c 0 /w zero.bin",
     {"Writing 4096 bytes into flash:  75 %", "Failed to verify at 0xC05"},
     2},
    {"ReadFault",
     {"tvnbench fault 1 go-stuck-opcode 03"},
     "tvnprog /c 1 /r back.bin",
     {"Writing 262144 bytes into file back.bin: Failed to SPI_Read", "Failed to read ROM on addr=0x0", "",
      "Failed to read flash, offset = 0x0"},
     2},
};

class ProgressOnTerminal : public ::testing::TestWithParam<TerminalCase> {
protected:
    void SetUp() override {
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        dir_ = fs::temp_directory_path() / ("tvn-terminal-" + std::to_string(getpid()) + "-" + GetParam().name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string path = "PATH=\"" + BuildDir().string() + ":$PATH\"";
        ASSERT_EQ(std::system(("cd \"" + dir_.string() + "\" && " + path + " tvnbench init").c_str()), 0);
        for (const std::string& step : GetParam().setup)
            ASSERT_EQ(std::system(("cd \"" + dir_.string() + "\" && " + path + " " + step).c_str()), 0) << step;
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_P(ProgressOnTerminal, OnePercentageInPlaceThenTheClosingLineAndTheCursorBack) {
    const TerminalCase& c = GetParam();
    TmuxSession session(dir_, BuildDir());
    ASSERT_TRUE(session.started()) << "tmux could not start a session";
    session.Type(c.command + "; echo \"exit $?\"");
    // The echo's own command line starts with the prompt, so only its output matches.
    ASSERT_TRUE(session.WaitForLine("exit ", WAIT_LIMIT)) << testing::PrintToString(session.Screen());

    const std::vector<std::string> screen = session.Screen();
    auto opening = std::find_if(screen.begin(), screen.end(), [](const std::string& l) { return l.starts_with("Writing "); });
    ASSERT_NE(opening, screen.end()) << testing::PrintToString(screen);
    auto end = std::find_if(opening, screen.end(), [](const std::string& l) { return l.starts_with("exit "); });
    EXPECT_EQ(std::vector<std::string>(opening, end), c.lines);
    EXPECT_EQ(*end, "exit " + std::to_string(c.status));
    EXPECT_EQ(session.Display("#{cursor_flag}"), "1") << "the cursor stayed hidden";
}

INSTANTIATE_TEST_SUITE_P(Commands, ProgressOnTerminal, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

}  // namespace
