// tvnline image show on the images a technician meets (the sample firmware, a
// full backup of a programmed board, an erased flash) and on hostile files,
// and its warnings against what /w then does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "tests/tools/tvnline/line_fixture.h"

namespace {

namespace fs = std::filesystem;

// 0x40000 is 262,144 bytes, the size the flash has in the messages below. The configuration block
// fills its last 256 bytes, from 0x3FF00 on.
constexpr size_t FLASH_BYTES = 0x40000;

// Gives the image tests a board to program on the bench and files to show. The board matters where
// a warning is compared with what /w or /r really does.
class ImageShowTest : public LineTest {
protected:
    ProgramRun Show(const std::string& file) { return Tvnline({"image", "show", file}); }
    // Returns void because the ASSERT macros can be used only in functions that return nothing.
    void SampleImage(const std::string& file, size_t size) {
        ASSERT_EQ(Tvnbench({"sample-image", file, "--size", std::to_string(size)}).status, 0);
    }
    // A board with the sample firmware, a serial number and the SAS address 12-34-56-00-00-2B.
    void ProgramBoard() {
        // 196608 is 0x30000, three sectors of 0x10000. The firmware thus ends below the last
        // sector, which holds the configuration block.
        SampleImage("fw.bin", 196608);
        ASSERT_EQ(Tvnbench({"load", "0", "fw.bin"}).status, 0);
        // The address file must exist before /m runs. Its first address is the 2B that the tests
        // expect on the board.
        ASSERT_EQ(Tvnline({"mac", "init", "tvnmac", "--first", "12-34-56-00-00-2B", "--last", "12-34-56-00-0F-FF"})
                      .status,
                  0);
        ASSERT_TRUE(Contains(Market("SERIAL0123456789").out, "MAC Address = 12-34-56-00-00-2b\nOK\n"));
    }
};

// Collects the warning lines in the order printed, without their line ends. Comparing the whole
// list lets a test catch a warning too many as well as a missing one.
std::vector<std::string> Warnings(const std::string& out) {
    std::vector<std::string> warnings;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("warning: ")) warnings.push_back(line);
    return warnings;
}

TEST_F(ImageShowTest, SampleImageDecodesItsHeadersWithoutWarnings) {
    // The image ends at 0x30000, before the block at 0x3FF00, hence the line saying that the board
    // keeps its own.
    SampleImage("fw.bin", 196608);
    const ProgramRun run = Show("fw.bin");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The sizes are tied together: 128 blocks of 512 bytes are 65,536 bytes, which both the header
    // and the PCI data structure must give.
    for (const char* line :
         {"Size: 196608 bytes (0x30000)\n", "Configuration block: not in the image; the board keeps its own\n",
          "Option-ROM header: 55 AA, length 128 blocks of 512 bytes (65536 bytes)\n",
          "PCI data structure at 0x60: \"PCIR\", vendor 1E5A, device 4100, structure length 0x18, revision 0, class "
          "010700, image length 128 blocks (65536 bytes), code revision 0x0102, code type 0, last image\n",
          "carry \"$PnP\", the first with device ID 1E5A/4100; 10 of 10 sum to 0\n",
          "ID copies at 0x40 and 0x48: 1E5A/4100, 1E5A/4100\n", "Image checksum: the 196608 bytes sum to 0, it holds\n"})
        EXPECT_TRUE(Contains(run.out, line)) << line << "\n" << run.out;
    EXPECT_EQ(Warnings(run.out), std::vector<std::string>{}) << run.out;
}

TEST_F(ImageShowTest, FullBackupOfAProgrammedBoardWarnsThatWritingItClonesTheBoard) {
    ProgramBoard();
    // The backup comes from the programmed board itself, so the block it carries was written by /m
    // and not made up by the test.
    ASSERT_TRUE(Contains(Tvnprog({"/r", "backup.bin"}).out, "Read flash OK"));
    const ProgramRun run = Show("backup.bin");
    EXPECT_EQ(run.status, 0);
    for (const char* line : {"Whole image: it fills the flash, configuration block at 0x3FF00 included\n",
                             "Serial number   \"SERIAL0123456789\"\n", "Signature       \"TVNS\", valid\n",
                             "PCI data structure at 0x60: \"PCIR\", vendor 1E5A, device 4100"})
        EXPECT_TRUE(Contains(run.out, line)) << line << "\n" << run.out;
    // The SAS address contains the MAC address: 5, then 123456, then 00002B, then 000. Only this
    // one warning may appear, although the image is otherwise in order.
    EXPECT_EQ(Warnings(run.out),
              std::vector<std::string>{"warning: the image carries serial number \"SERIAL0123456789\" and SAS address "
                                       "512345600002B000 (MAC 12-34-56-00-00-2B): writing it gives the board that "
                                       "identity, a clone of the board it was read from"})
        << run.out;
}

TEST_F(ImageShowTest, ErasedImageIsSaidErasedAndHasNoHeaderForId) {
    // Erased flash reads as 0xFF throughout, so a file of that byte stands for a blank chip.
    WriteBytes("erased.bin", std::vector<uint8_t>(FLASH_BYTES, 0xFF));
    const ProgramRun run = Show("erased.bin");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Contains(run.out, "Configuration block at 0x3FF00\n  (erased: all 256 bytes 0xFF)\n")) << run.out;
    // An erased block is reported as such and not decoded, so no line about its checksum may
    // follow.
    EXPECT_FALSE(Contains(run.out, "Checksum  ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Option-ROM header: none (the file does not begin with 55 AA)\n")) << run.out;
    // Both warnings are expected in this order. The first rests on 0x1013E lying far beyond the
    // first 0x400 bytes.
    EXPECT_EQ(Warnings(run.out),
              (std::vector<std::string>{
                  "warning: /w /id refuses this image: its PCI ID fields reach 0x1013E, outside the first chunk of "
                  "0x400 bytes",
                  "warning: the configuration block is erased: after /w the board has none until /x or /m"}))
        << run.out;
}

// The warning is what /w does: an image into the last sector takes the board's block with it.
TEST_F(ImageShowTest, ImageIntoTheLastSectorWarnsThatWritingItErasesTheBlock) {
    ProgramBoard();
    // 0x30400 is 0x400 bytes more than three sectors. The image itself stops at 0x303FF, well
    // short of the block at 0x3FF00, but /w erases whole sectors and so clears the block too.
    SampleImage("long.bin", 0x30400);
    const ProgramRun run = Show("long.bin");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Contains(run.out, "Part of the flash: 0x0 to 0x303FF; /w erases 0x0 to 0x3FFFF (sectors 0 to 3)\n"))
        << run.out;
    // An ASSERT, since the next line takes element 0 and must not do so on an empty list.
    ASSERT_EQ(Warnings(run.out).size(), 1u) << run.out;
    EXPECT_TRUE(Contains(Warnings(run.out)[0], "the image reaches into the last sector: /w erases it whole"));
    ASSERT_TRUE(Contains(Tvnprog({"/w", "long.bin"}).out, "Write flash OK"));
    // Reads the board after the write: the block that ProgramBoard filled has to be gone, just as
    // the warning said.
    EXPECT_TRUE(Contains(Tvnbench({"show"}).out, "(erased: all 256 bytes 0xFF)")) << "the block survived /w";
}

// A file that show may meet, built on the spot by make. The status decides which of the last two
// fields is checked: out for 0, err for 2.
struct Hostile {
    const char* name;
    std::function<void(const fs::path&)> make;
    int status;
    std::vector<std::string> out;  // lines the output holds (status 0) ...
    std::string err;               // ... or part of the one line on standard error (status 2)
};

// Lets GoogleTest print a failing parameter by its name.
std::ostream& operator<<(std::ostream& os, const Hostile& h) { return os << h.name; }

// Makes a file of n bytes of 0x55, or an empty one for 0. The stream is a temporary and closes at
// the end of the statement, so the file is complete on return.
void Bytes(const fs::path& at, size_t n) {
    std::ofstream(at, std::ios::binary) << std::string(n, '\x55');
}

// Takes the directory and Show from ImageShowTest and adds the parameter, so that each hostile
// file gets a test and a fresh directory of its own.
class HostileImage : public ImageShowTest, public testing::WithParamInterface<Hostile> {};

TEST_P(HostileImage, IsDescribedOrRefusedInOneLine) {
    const Hostile& h = GetParam();
    h.make(cwd_ / "image.bin");
    const ProgramRun run = Show("image.bin");
    EXPECT_EQ(run.status, h.status) << run.out << run.err;
    if (h.status == 0) {
        EXPECT_EQ(run.err, "");
        // The added line feed ties the expected text to the end of a line, so a longer message
        // does not pass.
        for (const std::string& line : h.out) EXPECT_TRUE(Contains(run.out, line + "\n")) << line << "\n" << run.out;
    } else {
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("tvnline: ") && Contains(run.err, h.err) &&
                    run.err.find('\n') == run.err.size() - 1)
            << run.err;
    }
}

// The last argument builds the test names from the name field. GoogleTest wants these unique and
// made of letters and digits, so a new row needs such a name.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileImage,
    testing::Values(
        Hostile{"Empty", [](const fs::path& at) { Bytes(at, 0); }, 0,
                {"Size: 0 bytes (0x0)", "warning: the file is empty: it is no firmware image, and /w would write nothing"}},
        Hostile{"Short", [](const fs::path& at) { Bytes(at, 20); }, 0,
                {"warning: the file holds only 20 bytes, less than one option-ROM block of 512: it is no firmware image",
                 "warning: /w /id refuses this file: it is too short to hold the option-ROM header's pointers"}},
        // Sparse: far beyond 4 GiB on disk, yet read no further than the flash's size.
        Hostile{"HugeSparse",
                [](const fs::path& at) {
                    // resize_file needs a file that exists, so an empty one is made first.
                    Bytes(at, 0);
                    // 5 times 2^30 plus 3 is 5,368,709,123. The cast comes before the shift
                    // because the result does not fit in 32 bits.
                    fs::resize_file(at, (uintmax_t(5) << 30) + 3);
                },
                0,
                {"Size: 5368709123 bytes (0x140000003)",
                 "warning: the file is larger than the flash of 262144 bytes: /w refuses it"}},
        Hostile{"Directory", [](const fs::path& at) { fs::create_directory(at); }, 2, {}, "is not a regular file"},
        Hostile{"Fifo", [](const fs::path& at) { mkfifo(at.c_str(), 0644); }, 2, {}, "is not a regular file"},
        Hostile{"Missing", [](const fs::path&) {}, 2, {}, "cannot be opened"}),
    [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

TEST_F(ImageShowTest, BadWordsGiveOneLineAndStatus2) {
    // A missing file name, a misspelt second word and a lone "image". The file fw.bin is not
    // created, so the misspelt word has to be refused for itself.
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"image", "show"}, {"image", "shw", "fw.bin"}, {"image"}}) {
        const ProgramRun run = Tvnline(words);
        EXPECT_EQ(run.status, 2) << words.back();
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("tvnline: ") && run.err.find('\n') == run.err.size() - 1) << run.err;
    }
}

}  // namespace
