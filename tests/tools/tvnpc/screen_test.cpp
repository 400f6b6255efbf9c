// The text screen of the emulated PC: the console output as the BIOS teletype
// shows it, and the progress line the DOS program rewrites in place through
// the video BIOS and the cursor bytes of the BIOS data area.
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/e2e/run_program.h"
#include "tests/tools/tvnpc/pc_fixture.h"
#include "tools/benchdir/bench_dir.h"
#include "tools/sample_image/sample_image.h"
#include "tools/tvnpc/text_screen.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(TextScreenTest, TeletypeWrapsLongLinesAndScrollsAtTheBottom) {
    std::vector<uint8_t> ram(0x100000);
    tvnpc::TextScreen screen(ram);
    screen.reset();
    const std::string text = std::string(85, 'a') + "\r\n" + "xy\rz\n";
    for (char c : text) screen.teletype(uint8_t(c));
    std::vector<std::string> rows = Lines(screen.render());
    ASSERT_EQ(rows.size(), 26u);
    EXPECT_EQ(rows[0], std::string(80, 'a'));
    EXPECT_EQ(rows[1], "aaaaa");
    EXPECT_EQ(rows[2], "zy");  // CR went back to column 0; LF alone keeps the column
    EXPECT_EQ(rows[25], "cursor: row 3 column 1 shape 0607");
    // The cursor bytes of the BIOS data area follow the teletype.
    EXPECT_EQ(ram[0x450], 1);
    EXPECT_EQ(ram[0x451], 3);

    for (int i = 0; i < 30; ++i) {
        const std::string line = "line " + std::to_string(i) + "\r\n";
        for (char c : line) screen.teletype(uint8_t(c));
    }
    rows = Lines(screen.render());
    EXPECT_EQ(rows[0], "line 6");
    EXPECT_EQ(rows[23], "line 29");
    EXPECT_EQ(rows[24], "");
    EXPECT_EQ(ram[0x451], 24);
}

// build/tvnpc --screen after a whole-flash write: the percentage was rewritten
// in place until it read 100 %, the closing line is below it, and the cursor
// that the progress line hid has its shape of the start again.
TEST(ScreenFileTest, WriteOfAWholeImageLeavesOneProgressLineAndTheCursorAsFound) {
    const fs::path dir = fs::temp_directory_path() / ("tvn_tvnpc_screen_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::vector<uint8_t> image = MakeSampleImage(SAMPLE_VENDOR_ID, SAMPLE_DEVICE_ID, 262144);
    std::ofstream(dir / "image.bin", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), long(image.size()));

    const ProgramRun run = RunProgram({(BuildDir() / "tvnpc").string(), "--screen", "screen.txt",
                                       (BuildDir() / "TVNPROG.COM").string(), "/w", "image.bin"},
                                      dir, "");

    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = Lines(ReadText(dir / "screen.txt"));
    ASSERT_EQ(rows.size(), 26u);
    EXPECT_EQ(rows[10], "Current: Adapter#00  [AT25F2048]");
    EXPECT_EQ(rows[11], "Writing 262144 bytes into flash: 100 %");
    EXPECT_EQ(rows[12], "Write flash OK");
    EXPECT_EQ(rows[25], "cursor: row 13 column 0 shape 0607");
    EXPECT_EQ(ReadText(dir / "tvnbench/adapter0.bin"), std::string(image.begin(), image.end()));
    EXPECT_EQ(benchdir::ProtocolFaultCount(*benchdir::OpenBench(dir / "tvnbench")), 0u);
    if (!testing::Test::HasFailure()) fs::remove_all(dir);
}

}  // namespace
