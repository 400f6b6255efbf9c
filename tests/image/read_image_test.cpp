// The read command: a complete backup, a flash read that fails in a chunk,
// and files that cannot be created or written. The backup goes through a new
// file beside it: whatever fails, the old file is intact and no new one stays.
#include <filesystem>
#include <iterator>

#include "flash/flash_range.h"
#include "image/image_commands.h"
#include "tests/image/image_fixture.h"

namespace {

using ReadImage = EachKindImage;

TEST_P(ReadImage, CopiesTheWholeFlash) {
    const std::string path = Path("backup.bin");
    const std::string out = Output([&] { EXPECT_EQ(ReadFlashToFile(path.c_str()), 1); });
    // 262144 bytes are 256 chunks of 1024.
    EXPECT_EQ(out, "Writing 262144 bytes into file " + path + ": " + Percents(ReadPercents(256)) + "\nRead flash OK\n");
    EXPECT_EQ(out.substr(out.find(": ") + 2, 5), "  0 %");
    // The last 20 characters are the 5 of "100 %" and the 15 of the OK line with its two line
    // feeds.
    EXPECT_EQ(out.substr(out.size() - 20, 5), "100 %");
    EXPECT_EQ(FirstDifference(ReadFile(path), before), -1);
    EXPECT_EQ(FirstDifference(Flash(), before), -1);
}

TEST_P(ReadImage, ReplacesAnExistingFile) {
    // The old file is 5000 bytes longer than a backup, so a command that overwrote it without
    // cutting it first would leave a tail of 0x11 bytes.
    const std::string path = WriteFile("backup.bin", Bytes(FLASH_SIZE + 5000, 0x11));
    Output([&] { ReadFlashToFile(path.c_str()); });
    EXPECT_EQ(FirstDifference(ReadFile(path), before), -1);
}

TEST_P(ReadImage, FlashReadFaultKeepsTheOldFile) {
    const Bytes old = Bytes(5000, 0x11);
    for (const uint32_t chunk : {0u, 3u, 255u}) {
        SCOPED_TRACE(chunk);
        const std::string path = WriteFile("backup" + std::to_string(chunk) + ".bin", old);
        const uint32_t offset = chunk * 1024;
        FailReadAt(offset + 8);
        char tail[160];
        std::snprintf(tail, sizeof tail,
                      "Failed to SPI_Read\nFailed to read ROM on addr=0x%X\n\nFailed to read flash, offset = 0x%X\n",
                      offset + 8, offset);
        EXPECT_EQ(Output([&] { EXPECT_EQ(ReadFlashToFile(path.c_str()), 0); }),
                  "Writing 262144 bytes into file " + path + ": " + Percents(ReadPercents(chunk)) + tail);
        EXPECT_EQ(ReadFile(path), old);
        EXPECT_FALSE(Exists(Path("backup" + std::to_string(chunk) + ".$$$")));
    }
}

// The new file's name: the target's extension becomes $$$ (in the target's folder, whatever dots it has).
TEST_P(ReadImage, NewFileLeavesNothingBehind) {
    std::filesystem::create_directories(Path("a.b"));
    for (const std::string& name : {"a.b/backup.bin", "a.b/backup", "a.b/x.$$$"}) {
        SCOPED_TRACE(name);
        const std::string path = WriteFile(name, Bytes(3, 0x22));
        EXPECT_EQ(Output([&] { return ReadFlashToFile(path.c_str()); }).substr(0, 8), "Writing ");
        EXPECT_EQ(FirstDifference(ReadFile(path), before), -1);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("a.b")), {}), 3);
}

TEST_P(ReadImage, FileThatCannotBeCreatedIsNamed) {
    // A missing directory, an existing directory and an empty name. The directory is there in any
    // case, so the check below that nothing was created skips it.
    for (const std::string& name : {Path("no/such/dir/backup.bin"), Path(""), std::string()}) {
        EXPECT_EQ(Output([&] { EXPECT_EQ(ReadFlashToFile(name.c_str()), 0); }), "Failed to create file " + name + "\n");
        if (!name.empty() && name.back() != '/') EXPECT_FALSE(Exists(name));
    }
    // The file is created before the flash is read, so a bad name costs no flash access.
    EXPECT_EQ(AccessesTo(kind_), 0u);
}

TEST_P(ReadImage, FullDiskStopsAtTheChunk) {
    if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // /dev/full opens normally but refuses all data. The error must already appear at offset 0,
    // before any percentage, so a chunk may not linger in a stdio buffer until a later write or
    // the close.
    EXPECT_EQ(Output([&] { EXPECT_EQ(ReadFlashToFile("/dev/full"), 0); }),
              "Writing 262144 bytes into file /dev/full: \nFailed to write file, offset = 0x0\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadImage, ::testing::Values(uint8_t(0), uint8_t(1)), KindName);

}  // namespace
