// One run at a time on one bench: a second program waits for the first to
// end, with one notice on stderr, and then finds what the first left.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "tests/tools/tvnbench/bench_fixture.h"
#include "tools/sample_image/sample_image.h"

namespace {

namespace fs = std::filesystem;

using OneRunTest = BenchDirTest;

const std::string WAITING = "tvnbench: tvnbench is in use by another program; waiting until it ends\n";

// Starts tvnprog with WORDS in DIR, its standard error into ERR.
pid_t StartTvnprog(const fs::path& dir, std::vector<std::string> words, const fs::path& err) {
    words.insert(words.begin(), (BuildDir() / "tvnprog").string());
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR), errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, 0);
        dup2(null, 1);
        dup2(errFd, 2);
        if (chdir(dir.c_str()) != 0) _exit(127);
        alarm(60);
        std::vector<char*> args;
        for (std::string& word : words) args.push_back(word.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

int ExitStatus(pid_t pid) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

TEST_F(OneRunTest, TwoRunsAtOnceOnDifferentAdaptersBothKeepTheirWrites) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    const fs::path errors[2] = {root_ / "err0.txt", root_ / "err1.txt"};
    for (int pair = 0; pair < 20; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        // A flash write on one adapter, a status register write on the other (kept in bench.json).
        const std::vector<uint8_t> image = MakeSampleImage(0x1E5A, 0x4100, 0x1000 * size_t(pair + 1));
        WriteBytes("fw.bin", image);
        const pid_t write = StartTvnprog(cwd_, {"/c", "0", "/w", "fw.bin"}, errors[0]);
        const pid_t statusWrite = StartTvnprog(cwd_, {"/c", "1", "/s", pair % 2 ? "10" : "0"}, errors[1]);
        EXPECT_EQ(ExitStatus(write), 0);
        EXPECT_EQ(ExitStatus(statusWrite), 0);
        for (const fs::path& err : errors) {
            const std::vector<uint8_t> text = ReadBytes(err);
            EXPECT_TRUE(text.empty() || std::string(text.begin(), text.end()) == WAITING);
        }
        std::vector<uint8_t> expected = image;
        expected.resize(262144, 0xFF);
        EXPECT_TRUE(ReadBytes("tvnbench/adapter0.bin") == expected);
        EXPECT_EQ(ReadBenchJson()["adapters"][1]["flashStatus"], pair % 2 ? "0x10" : "0x00");
    }
}

TEST_F(OneRunTest, ASettingMadeDuringARunIsAppliedAfterIt) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    WriteBytes("tvnmac", {0x12, 0x34, 0x56, 0x00, 0x00, 0x2A, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00});
    WriteBytes("tvnlog.log", {'\r', '\r', '\n'});
    // /m holds the bench while it waits for the operator.
    PipedProgram market({(BuildDir() / "tvnprog").string(), "/m"}, cwd_);
    ASSERT_TRUE(market.ReadUntil("New Serial Number: ")) << market.out();

    auto set = std::async(std::launch::async, [&] { return Tvnbench({"set", "--flash-status", "1", "8C"}); });
    EXPECT_EQ(set.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    market.Write("ABCDEFGHIJKLMNOP\ny\n");
    EXPECT_EQ(market.Finish(), 0) << market.out();
    const ProgramRun setRun = set.get();
    EXPECT_EQ(setRun.status, 0);
    EXPECT_EQ(setRun.err, WAITING);

    // Both kept: the serial number in adapter 0's flash, the protection bits of adapter 1.
    const std::vector<uint8_t> flash = ReadBytes("tvnbench/adapter0.bin");
    ASSERT_EQ(flash.size(), 262144u);
    EXPECT_EQ(std::string(flash.begin() + 0x3FF24, flash.begin() + 0x3FF34), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(ReadBenchJson()["adapters"][1]["flashStatus"], "0x8C");
}

}  // namespace
