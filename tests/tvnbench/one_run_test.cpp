// One run at a time on one bench: a second program waits for the first to
// end, with one notice on stderr, and then finds what the first left.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "tests/tvnbench/bench_fixture.h"
#include "tools/sample_image/sample_image.h"

namespace {

using OneRunTest = BenchDirTest;

const std::string WAITING = "tvnbench: tvnbench is in use by another program; waiting until it ends\n";

TEST_F(OneRunTest, TwoRunsAtOnceOnDifferentAdaptersBothKeepTheirWrites) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    for (int pair = 0; pair < 20; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        // A flash write on one adapter, a status register write on the other (kept in bench.json).
        const std::vector<uint8_t> image = MakeSampleImage(0x1E5A, 0x4100, 0x1000 * size_t(pair + 1));
        WriteBytes("fw.bin", image);
        const std::string status = pair % 2 ? "10" : "0";
        auto write = std::async(std::launch::async, [&] { return Tvnprog({"/c", "0", "/w", "fw.bin"}); });
        auto statusWrite = std::async(std::launch::async, [&] { return Tvnprog({"/c", "1", "/s", status}); });
        const ProgramRun first = write.get(), second = statusWrite.get();
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(second.status, 0) << second.err;
        for (const ProgramRun* run : {&first, &second}) EXPECT_TRUE(run->err.empty() || run->err == WAITING) << run->err;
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
    int input[2], output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        close(input[1]);
        close(output[0]);
        if (chdir(cwd_.c_str()) != 0) _exit(127);
        alarm(60);
        const std::string program = (BuildDir() / "tvnprog").string();
        execl(program.c_str(), program.c_str(), "/m", nullptr);
        _exit(127);
    }
    close(input[0]);
    close(output[1]);
    std::string out;
    char buffer[256];
    ssize_t n;
    while (out.find("New Serial Number: ") == std::string::npos && (n = read(output[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    ASSERT_NE(out.find("New Serial Number: "), std::string::npos) << out;

    auto set = std::async(std::launch::async, [&] { return Tvnbench({"set", "--flash-status", "1", "8C"}); });
    EXPECT_EQ(set.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    const std::string answers = "ABCDEFGHIJKLMNOP\ny\n";
    ASSERT_EQ(write(input[1], answers.data(), answers.size()), ssize_t(answers.size()));
    close(input[1]);
    while ((n = read(output[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    close(output[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << out;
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
