// How a run of tvnprog or tvnpc ends when its output is gone, when a signal
// stops it on a terminal, and when the bench cannot be written.
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/tools/tvnbench/bench_fixture.h"
#include "tools/sample_image/sample_image.h"

namespace {

namespace fs = std::filesystem;

using RunEndTest = BenchDirTest;

// The programs on the bench, in DIR: tvnprog and, when it is built, TVNPROG.COM on tvnpc.
std::vector<std::vector<std::string>> Programs(const fs::path& dir = BuildDir()) {
    std::vector<std::vector<std::string>> programs = {{(dir / "tvnprog").string()}};
    const fs::path emulator = dir / "tvnpc", program = dir / "TVNPROG.COM";
    if (fs::exists(emulator) && fs::exists(program)) programs.push_back({emulator.string(), program.string()});
    return programs;
}

constexpr fs::perms READ_AND_RUN = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;

// Copies of the bench's programs in DIR (made for everyone to read and run), for
// a user who cannot reach the build tree (a parent of it may be 0700).
void CopyProgramsTo(const fs::path& dir) {
    fs::create_directories(dir);
    fs::permissions(dir, READ_AND_RUN);
    for (const char* name : {"tvnprog", "tvnbench", "tvnpc", "TVNPROG.COM"}) {
        if (!fs::exists(BuildDir() / name)) continue;
        fs::copy_file(BuildDir() / name, dir / name, fs::copy_options::overwrite_existing);
        fs::permissions(dir / name, READ_AND_RUN);
    }
}

std::string Quoted(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) line += "'" + w + "' ";
    return line;
}

TEST_F(RunEndTest, AWriteWhoseOutputIsCutOffCompletes) {
    for (const auto& program : Programs()) {
        SCOPED_TRACE(program.back());
        ASSERT_EQ(Tvnbench({"init"}).status, 0);
        const std::vector<uint8_t> image = MakeSampleImage(0x1E5A, 0x4100, 0x10000);
        WriteBytes("fw.bin", image);
        // The reader goes away after 100 bytes, long before the progress line ends.
        const ProgramRun run = RunProgram(
            {"/bin/bash", "-c", Quoted(program) + "/w fw.bin | head -c 100 >/dev/null; exit ${PIPESTATUS[0]}"}, cwd_,
            "");
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<uint8_t> expected = image;
        expected.resize(262144, 0xFF);
        EXPECT_TRUE(ReadBytes("tvnbench/adapter0.bin") == expected);
    }
}

TEST_F(RunEndTest, ASignalDuringAProgressLineShowsTheTerminalsCursorAgain) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    ASSERT_EQ(Tvnbench({"set", "--completion-reads", "0", "2000"}).status, 0);  // a slow controller
    WriteBytes("fw.bin", MakeSampleImage(0x1E5A, 0x4100, 0x40000));
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (chdir(cwd_.c_str()) != 0) _exit(127);
        const std::string program = (BuildDir() / "tvnprog").string();
        execl(program.c_str(), program.c_str(), "/w", "fw.bin", nullptr);
        _exit(127);
    }
    std::string screen;
    char buffer[512];
    ssize_t n;
    bool signalled = false;
    while ((n = read(terminal, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) screen.append(buffer, size_t(n));
        if (!signalled && screen.find("%") != std::string::npos) {
            kill(pid, SIGINT);
            signalled = true;
        }
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    close(terminal);
    ASSERT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == SIGINT) << wstatus << screen;
    const size_t hidden = screen.find("\x1b[?25l");
    ASSERT_NE(hidden, std::string::npos) << screen;
    EXPECT_NE(screen.find("\x1b[?25h", hidden), std::string::npos) << screen;
}

// A hang-up its caller ignores (nohup) does not end a write halfway.
TEST_F(RunEndTest, ASignalTheCallerIgnoresStaysIgnored) {
    for (const auto& program : Programs()) {
        SCOPED_TRACE(program.back());
        ASSERT_EQ(Tvnbench({"init"}).status, 0);
        ASSERT_EQ(Tvnbench({"set", "--completion-reads", "0", "100"}).status, 0);  // a slow controller
        const std::vector<uint8_t> image = MakeSampleImage(0x1E5A, 0x4100, 0x4000);
        WriteBytes("fw.bin", image);
        PipedProgram run({"/bin/bash", "-c", "trap '' HUP; exec " + Quoted(program) + "/w fw.bin"}, cwd_);
        ASSERT_TRUE(run.ReadUntil("%")) << run.out();
        run.Signal(SIGHUP);
        EXPECT_EQ(run.Finish(), 0) << run.out();
        EXPECT_NE(run.out().find("Write flash OK"), std::string::npos) << run.out();
        std::vector<uint8_t> expected = image;
        expected.resize(262144, 0xFF);
        EXPECT_TRUE(ReadBytes("tvnbench/adapter0.bin") == expected);
    }
}

// The bench's images are the hardware, not files of the program: by name or through a hard link,
// /r and /w refuse them before the flash is touched.
TEST_F(RunEndTest, TheProgramsFileOperationsRefuseTheBenchsImages) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    WriteBytes("fw.bin", MakeSampleImage(0x1E5A, 0x4100, 0x40000));
    ASSERT_EQ(Tvnbench({"load", "0", "fw.bin"}).status, 0);
    fs::create_hard_link(Bench() / "adapter0.bin", cwd_ / "link.bin");
    const std::vector<uint8_t> image = ReadBytes("tvnbench/adapter0.bin");
    const std::string tvnprog = (BuildDir() / "tvnprog").string();
    struct Refusal {
        std::vector<std::string> words;
        std::string line;
    };
    std::vector<Refusal> refusals = {
        {{tvnprog, "/r", "tvnbench/adapter0.bin"}, "Failed to create file tvnbench/adapter0.bin"},
        {{tvnprog, "/r", "link.bin"}, "Failed to create file link.bin"},
        {{tvnprog, "/w", "tvnbench/adapter0.bin"}, "Failed to open file tvnbench/adapter0.bin"},
        {{tvnprog, "/w", "link.bin"}, "Failed to open file link.bin"}};
    const std::vector<std::vector<std::string>> programs = Programs();
    if (programs.size() > 1) {
        // The emulated PC shows no such file at all, as for the name in the bench.
        for (const auto& [word, line] : {std::pair{"/w", "Failed to find file"},
                                         std::pair{"/r", "Failed to create file LINK.BIN"}}) {
            std::vector<std::string> dos = programs[1];
            dos.insert(dos.end(), {word, "LINK.BIN"});
            refusals.push_back({dos, line});
        }
    }
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(Quoted(r.words));
        const ProgramRun run = RunProgram(r.words, cwd_, "");
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.out.find(r.line), std::string::npos) << run.out;
        EXPECT_EQ(ReadBytes("tvnbench/adapter0.bin"), image);
    }
}

// Another program that cuts an image short while a run writes it (cp over it truncates it first)
// gets one line and status 2 from the run, not a SIGBUS.
TEST_F(RunEndTest, AnImageCutShortDuringARunEndsItWithOneLine) {
    for (const auto& program : Programs()) {
        SCOPED_TRACE(program.back());
        ASSERT_EQ(Tvnbench({"init"}).status, 0);
        ASSERT_EQ(Tvnbench({"set", "--completion-reads", "0", "100"}).status, 0);  // a slow controller
        WriteBytes("fw.bin", MakeSampleImage(0x1E5A, 0x4100, 0x4000));
        PipedProgram run({"/bin/bash", "-c", "exec " + Quoted(program) + "/w fw.bin 2>err.txt"}, cwd_);
        ASSERT_TRUE(run.ReadUntil("%")) << run.out();
        fs::resize_file(Bench() / "adapter0.bin", 0);
        EXPECT_EQ(run.Finish(), 2) << run.out();
        const std::vector<uint8_t> err = ReadBytes("err.txt");
        EXPECT_EQ(std::string(err.begin(), err.end()),
                  BenchError("tvnbench/adapter0.bin: cut short by another program during the run"));
    }
}

TEST_F(RunEndTest, ABenchThatCannotBeSavedIsLeftAsItWasAndTheRunEndsWithStatus2) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    const std::vector<uint8_t> json = ReadBytes("tvnbench/bench.json"), image = ReadBytes("tvnbench/adapter0.bin");
    ASSERT_GT(json.size(), 1024u);
    // Files of at most 1 KiB, as on a full disk: bench.json cannot be written.
    std::vector<std::vector<std::string>> runs = {{(BuildDir() / "tvnbench").string(), "set", "--mode", "v86"}};
    for (auto program : Programs()) {
        program.insert(program.end(), {"/c", "0", "/s", "8C"});
        runs.push_back(program);
    }
    for (const auto& run : runs) {
        SCOPED_TRACE(Quoted(run));
        const ProgramRun result = RunProgram({"/bin/bash", "-c", "ulimit -f 1; trap '' XFSZ; exec " + Quoted(run)}, cwd_, "");
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, BenchError("tvnbench/bench.json: cannot be written (File too large)"));
        EXPECT_EQ(ReadBytes("tvnbench/bench.json"), json);
        EXPECT_EQ(ReadBytes("tvnbench/adapter0.bin"), image);
    }
}

TEST_F(RunEndTest, AnImageThatCannotBeWrittenStopsARunBeforeItChangesAnything) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    WriteBytes("fw.bin", MakeSampleImage(0x1E5A, 0x4100, 0x1000));
    fs::permissions(Bench(), fs::perms::all);
    fs::permissions(Bench() / "adapter0.bin", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Permissions bind root only as another user, who runs copies of the
    // programs beside the test's directory, open to everyone like it.
    std::vector<std::string> user;
    fs::path programs = BuildDir();
    if (geteuid() == 0) {
        if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "root without setpriv";
        user = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        programs = root_ / "programs";
        CopyProgramsTo(programs);
        fs::permissions(root_, READ_AND_RUN);
        fs::permissions(cwd_, READ_AND_RUN);
        std::vector<std::string> reach = user;
        reach.insert(reach.end(), {"/bin/sh", "-c", "test -x \"$0\" && test -w \"$1\"",
                                   (programs / "tvnprog").string(), Bench().string()});
        if (RunProgram(reach, "/", "").status != 0)
            GTEST_SKIP() << "user 65534 cannot reach " << root_ << " (a parent of the temporary directory is closed)";
    }
    const std::vector<uint8_t> image = ReadBytes("tvnbench/adapter0.bin"), json = ReadBytes("tvnbench/bench.json");
    for (auto program : Programs(programs)) {
        SCOPED_TRACE(program.back());
        program.insert(program.begin(), user.begin(), user.end());
        program.insert(program.end(), {"/w", "fw.bin"});
        const ProgramRun run = RunProgram(program, cwd_, "");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, BenchError("tvnbench/adapter0.bin: cannot be written (Permission denied)"));
        EXPECT_EQ(ReadBytes("tvnbench/adapter0.bin"), image);
        EXPECT_EQ(ReadBytes("tvnbench/bench.json"), json);
    }
    // Looking at the bench needs no writing.
    std::vector<std::string> show = user;
    show.insert(show.end(), {(programs / "tvnbench").string(), "show"});
    EXPECT_EQ(RunProgram(show, cwd_, "").status, 0);
}

}  // namespace
