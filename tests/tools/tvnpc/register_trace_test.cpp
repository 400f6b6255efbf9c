// The bench's register trace: off by default; on, every run of tvnprog or of
// TVNPROG.COM on tvnpc replaces tvnbench/trace.txt with a line for each
// register access, the command it started decoded; both programs, running
// the same system code, leave the same trace.
#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/e2e/run_program.h"
#include "tests/tools/tvnpc/pc_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class RegisterTraceTest : public PcTest {
protected:
    ProgramRun Tool(const std::string& tool, std::vector<std::string> words) {
        words.insert(words.begin(), (BuildDir() / tool).string());
        return RunProgram(words, cwd_, "");
    }
    fs::path Trace() const { return cwd_ / "tvnbench/trace.txt"; }
};

TEST_F(RegisterTraceTest, EachRunReplacesItOnBothTargets) {
    ASSERT_EQ(Tool("tvnprog", {"/c", "1", "/t"}).status, 0);
    EXPECT_FALSE(fs::exists(Trace())) << "off by default";

    ASSERT_EQ(Tool("tvnbench", {"set", "--trace", "on"}).status, 0);
    ASSERT_EQ(Tool("tvnprog", {"/c", "1", "/t"}).status, 0);
    const std::vector<std::string> memoryKind = Lines(Trace());
    // Four identification probes of five accesses each: address, command with go, two control reads, data.
    ASSERT_EQ(memoryKind.size(), 20u);
    EXPECT_EQ(memoryKind[0], "adapter 1 write address 0xFE90C804 4 bytes 0x00000000");
    EXPECT_EQ(memoryKind[1], "adapter 1 write address 0xFE90C800 4 bytes 0x00001527 command: opcode 0x15 read 1 "
                             "address 0x00000 length 2");
    EXPECT_EQ(memoryKind[2], "adapter 1 read address 0xFE90C800 4 bytes 0x00001526");
    EXPECT_EQ(memoryKind[19], "adapter 1 read address 0xFE90C80C 4 bytes 0x0000119D");

    ASSERT_EQ(Tool("tvnprog", {"/s", "9C"}).status, 0);
    const std::vector<std::string> ioKind = Lines(Trace());
    EXPECT_EQ(ioKind[0], "adapter 0 write port 0xE010 4 bytes 0x20000000");
    EXPECT_EQ(ioKind[1], "adapter 0 write port 0xE014 4 bytes 0x15D00000");
    EXPECT_EQ(ioKind[2], "adapter 0 write port 0xE010 4 bytes 0x20100000 command: opcode 0x15 read 1 "
                         "address 0x00000 length 2");
    const std::string statusWrite = "adapter 0 write port 0xE010 4 bytes 0x20100000 command: opcode 0x01 read 0 "
                                    "address none length 1";
    EXPECT_EQ(std::count(ioKind.begin(), ioKind.end(), statusWrite), 1);
    EXPECT_EQ(std::count(ioKind.begin(), ioKind.end(), "adapter 0 write port 0xE018 4 bytes 0x0000009C"), 1);

    // The same run again on the DOS target, from the same status register.
    ASSERT_EQ(Tool("tvnbench", {"set", "--flash-status", "0", "0"}).status, 0);
    ASSERT_EQ(Tool("tvnpc", {(BuildDir() / "TVNPROG.COM").string(), "/s", "9C"}).status, 0);
    EXPECT_EQ(Lines(Trace()), ioKind);
}

// trace.txt is written only as a regular file: a link planted there is refused before the run.
TEST_F(RegisterTraceTest, ALinkInPlaceOfTheTraceIsRefused) {
    ASSERT_EQ(Tool("tvnbench", {"set", "--trace", "on"}).status, 0);
    std::ofstream(root_ / "outside.txt") << "kept";
    fs::create_symlink(root_ / "outside.txt", Trace());
    const ProgramRun run = Tool("tvnprog", {"/l"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("trace.txt: cannot be written"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    std::ifstream outside(root_ / "outside.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "kept");
}

// A trace that cannot be written stops the run before bench.json changes, on both targets: the
// last run's protocol faults are still there to read.
TEST_F(RegisterTraceTest, AnUnwritableTraceKeepsTheLastRunsFaults) {
    ASSERT_EQ(Tool("tvnbench", {"set", "--trace", "on"}).status, 0);
    const fs::path json = cwd_ / "tvnbench/bench.json";
    std::string text = ReadText(json);
    const std::string none = "\"protocolFaultCount\": 0,\n    \"protocolFaults\": []";
    ASSERT_NE(text.find(none), std::string::npos) << text;
    text.replace(text.find(none), none.size(), "\"protocolFaultCount\": 1,\n    \"protocolFaults\": [\"a fault\"]");
    std::ofstream(json, std::ios::binary | std::ios::trunc) << text;
    fs::create_directory(Trace());
    for (const std::vector<std::string>& run : {std::vector<std::string>{"tvnprog", "/l"},
                                                std::vector<std::string>{"tvnpc", (BuildDir() / "TVNPROG.COM").string(), "/l"}}) {
        SCOPED_TRACE(run[0]);
        const ProgramRun result = Tool(run[0], {run.begin() + 1, run.end()});
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("trace.txt: cannot be written"), std::string::npos) << result.err;
        EXPECT_EQ(ReadText(json), text);
    }
}

}  // namespace
