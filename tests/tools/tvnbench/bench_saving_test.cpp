// A signal that ends the host tvnprog leaves the bench as the run had it at
// that moment: what the flash held is what the next run finds.
#include <signal.h>

#include <cstring>

#include "tests/tools/tvnbench/bench_fixture.h"

namespace {

using BenchSavingTest = BenchDirTest;

// Starts tvnprog with WORDS, reads its output until it holds UNTIL, then sends
// SIGNAL. Returns the exit status as RunProgram gives it, and in OUT what it printed.
int StopTvnprogAt(const std::filesystem::path& dir, const std::vector<std::string>& words, const std::string& until,
                  int signal, std::string& out) {
    std::vector<std::string> argv = {(BuildDir() / "tvnprog").string()};
    argv.insert(argv.end(), words.begin(), words.end());
    PipedProgram program(argv, dir);
    program.ReadUntil(until);
    program.Signal(signal);
    const int status = program.Finish();
    out = program.out();
    return status;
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
