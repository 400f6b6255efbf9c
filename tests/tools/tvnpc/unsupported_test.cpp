// A service or an event the emulated PC does not provide ends the run with
// status 3 and a message that names it, instead of going on with a made-up answer.
#include <fstream>

#include "tests/e2e/run_program.h"
#include "tests/tools/tvnpc/pc_fixture.h"

namespace {

struct Unsupported {
    const char* name;
    std::vector<uint8_t> code;  // a .COM program
    const char* message;
};

void PrintTo(const Unsupported& c, std::ostream* os) { *os << c.name; }

class UnsupportedTest : public PcTest, public testing::WithParamInterface<Unsupported> {};

TEST_P(UnsupportedTest, StopsTheRunWithStatus3AndNamesIt) {
    const PcResult result = Run(GetParam().code, {});
    EXPECT_EQ(result.run.status, tvnpc::PcRun::STOPPED);
    EXPECT_EQ(result.run.stopped, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Services, UnsupportedTest,
    testing::Values(
        Unsupported{"KeyboardBios", {0xB4, 0x00, 0xCD, 0x16}, "INT 16h is not provided by the emulated PC"},
        Unsupported{"DosFunction", {0xB4, 0x5B, 0xCD, 0x21}, "INT 21h AH=5Bh is not provided by the emulated PC"},
        Unsupported{"DosSetAttributes", {0xB8, 0x01, 0x43, 0xCD, 0x21},
                    "INT 21h AX=4301h is not provided by the emulated PC"},
        Unsupported{"AuxDevice", {0xB4, 0x40, 0xBB, 0x03, 0x00, 0xCD, 0x21},
                    "INT 21h AH=40h on device handle 3 is not provided by the emulated PC"},
        Unsupported{"VideoTeletype", {0xB8, 0x41, 0x0E, 0xCD, 0x10}, "INT 10h AH=0Eh is not provided by the emulated PC"},
        Unsupported{"OtherVideoPage", {0xB4, 0x02, 0xB7, 0x01, 0xCD, 0x10},
                    "INT 10h AH=02h on video page 1 is not provided by the emulated PC"},
        Unsupported{"PciBiosPresent", {0xB8, 0x01, 0xB1, 0xCD, 0x1A}, "INT 1Ah AX=B101h is not provided by the emulated PC"},
        // A plain return reaches the INT 20h at the start of the program segment prefix.
        Unsupported{"ReturnToThePsp", {0xC3}, "INT 20h is not provided by the emulated PC"},
        Unsupported{"DivideError", {0x31, 0xC0, 0xF6, 0xF0}, "processor exception 00h at 0C3F:0102"},
        Unsupported{"InvalidOpcode", {0x90, 0x0F, 0x0B},
                    "the processor stopped at 0C3F:0101: Invalid instruction (UC_ERR_INSN_INVALID)"}),
    [](const testing::TestParamInfo<Unsupported>& info) { return std::string(info.param.name); });

// The program: status 3, the reason on standard error, and the bench saved as after any run.
TEST(UnsupportedProgramTest, Tvnpc) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tvn_tvnpc_unsupported_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const uint8_t code[] = {0xB4, 0x00, 0xCD, 0x16};
    std::ofstream(dir / "KEY.COM", std::ios::binary).write(reinterpret_cast<const char*>(code), sizeof code);

    const ProgramRun run = RunProgram({(BuildDir() / "tvnpc").string(), "KEY.COM"}, dir, "");

    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tvnbench: no bench in tvnbench, creating the default bench\n"
                       "tvnpc: INT 16h is not provided by the emulated PC\n");
    EXPECT_TRUE(fs::exists(dir / "tvnbench/bench.json"));
    if (!testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
