// A signal that ends the host tvnprog leaves the bench as the run had it at
// that moment: what the flash held is what the next run finds.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "tests/tvnbench/bench_fixture.h"

namespace {

using BenchSavingTest = BenchDirTest;

// Starts tvnprog with WORDS and pipes on both standard input and output; reads
// its output until it holds UNTIL, then sends SIGNAL. Returns the exit status
// as RunProgram gives it, and in OUT what it printed.
int StopTvnprogAt(const std::filesystem::path& dir, const std::vector<std::string>& words, const std::string& until,
                  int signal, std::string& out) {
    int in[2], output[2];
    if (pipe(in) != 0 || pipe(output) != 0) return -1;
    std::vector<std::string> argv = {(BuildDir() / "tvnprog").string()};
    argv.insert(argv.end(), words.begin(), words.end());
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(output[1], 1);
        close(in[1]);
        close(output[0]);
        if (chdir(dir.c_str()) != 0) _exit(127);
        alarm(60);  // a program that never prints UNTIL ends all the same
        std::vector<char*> args;
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    close(output[1]);
    char buffer[256];
    ssize_t n;
    while (out.find(until) == std::string::npos && (n = read(output[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    kill(pid, signal);
    close(in[1]);
    close(output[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

TEST_F(BenchSavingTest, ASignalWhileTheProgramWaitsForTheOperatorKeepsWhatItWroteSoFar) {
    ASSERT_EQ(Tvnbench({"init"}).status, 0);
    // /m writes the default configuration block, then asks for the serial number.
    std::string out;
    const int status = StopTvnprogAt(cwd_, {"/m"}, "New Serial Number: ", SIGTERM, out);
    EXPECT_EQ(status, 128 + SIGTERM);
    ASSERT_NE(out.find("New Serial Number: "), std::string::npos) << out;

    const std::vector<uint8_t> flash = ReadBytes("tvnbench/adapter0.bin");
    ASSERT_EQ(flash.size(), 262144u);
    EXPECT_EQ(std::memcmp(flash.data() + 0x3FF00, "TVNS", 4), 0);
    // Stopped before it could restore the line, the program leaves A20 on, as on a real PC.
    EXPECT_EQ(ReadBenchJson()["machine"]["a20"]["controllerOutput"], true);
    EXPECT_EQ(ReadBenchJson()["lastRun"]["protocolFaultCount"], 0);
}

}  // namespace
