// The write command without /id: lengths, the sectors it erases and when,
// what it leaves in the flash, and its failures.
#include <sys/stat.h>

#include "flash/flash_range.h"
#include "image/image_commands.h"
#include "tests/image/image_fixture.h"

namespace {

class WriteLength : public ImageBench, public ::testing::WithParamInterface<std::tuple<uint8_t, uint32_t>> {
protected:
    void SetUp() override {
        ImageBench::SetUp();
        Prepare(std::get<0>(GetParam()));
    }
};

// Compares three things for each length: the printed progress, the final flash contents, and the
// order in which sectors are erased and chunks are started.
TEST_P(WriteLength, ProgramsTheFileAndErasesOnlyTheSectorsItReaches) {
    const uint32_t size = std::get<1>(GetParam());
    const Bytes file = SomeBytes(size, size);
    const std::string path = WriteFile("image.bin", file);
    // Programming goes in units of four bytes: 1 becomes 4, 9 becomes 12, 262141 becomes 262144,
    // and 0 stays 0.
    const uint32_t length = (size + 3) & ~3u;

    const std::string out = Output([&] { EXPECT_EQ(WriteFlashFromFile(path.c_str()), 1); });

    EXPECT_EQ(out, "Writing " + std::to_string(length) + " bytes into flash: " + Percents(WritePercents(length)) +
                       "\nWrite flash OK\n");
    Bytes expected = before;
    // Rounds up to whole sectors. A length of 4 already costs one full sector, a length of 0 none.
    // Everything from here on must keep its old contents.
    const uint32_t reached = (length + SECTOR_SIZE - 1) / SECTOR_SIZE * SECTOR_SIZE;
    // The erased state goes in first and the file over it, so the fill bytes and the unused rest
    // of the last sector are expected as 0xFF.
    std::fill(expected.begin(), expected.begin() + reached, 0xFF);
    std::copy(file.begin(), file.end(), expected.begin());
    EXPECT_EQ(FirstDifference(Flash(), expected), -1);

    // The expected sequence is E0, C0, C400, C800 and so on, with another E entry just ahead of
    // the first chunk of each further sector. Erasing all sectors in advance would give the same
    // final contents but fail here. An empty file leaves the list empty.
    std::vector<std::string> order;
    for (uint32_t chunk = 0; chunk < length; chunk += CHUNK_SIZE) {
        char text[16];
        if (chunk % SECTOR_SIZE == 0) order.push_back((std::snprintf(text, sizeof text, "E%X", chunk), text));
        order.push_back((std::snprintf(text, sizeof text, "C%X", chunk), text));
    }
    EXPECT_EQ(EraseAndChunkStarts(), order);
}

std::string LengthName(const ::testing::TestParamInfo<std::tuple<uint8_t, uint32_t>>& info) {
    return std::string(std::get<0>(info.param) == 0 ? "Io" : "Mmio") + "_" + std::to_string(std::get<1>(info.param));
}

// The lengths cover an empty file, sizes that need fill bytes (1, 9, 262141), one that needs none
// (12), one that ends in the middle of a chunk (70000) and the full flash.
INSTANTIATE_TEST_SUITE_P(Lengths, WriteLength,
                         ::testing::Combine(::testing::Values(uint8_t(0), uint8_t(1)),
                                            ::testing::Values(0u, 1u, 9u, 12u, 70000u, 262141u, 262144u)),
                         LengthName);

// Five bytes are programmed as eight, and the three added ones must read as 0xFF.
TEST_P(EachKindImage, FillBytesAreErasedBytes) {
    const std::string path = WriteFile("odd.bin", {0x12, 0x34, 0x56, 0x78, 0x9A});
    Output([&] { WriteFlashFromFile(path.c_str()); });
    EXPECT_EQ(Bytes(Flash().begin(), Flash().begin() + 8), (Bytes{0x12, 0x34, 0x56, 0x78, 0x9A, 0xFF, 0xFF, 0xFF}));
}

// Refusals that must come before the first flash access.
struct Refusal {
    const char* name;
    // A function rather than a path, because the files belong in the directory of the running
    // test's bench, which does not exist yet when the parameter table is built.
    std::function<std::string(ImageBench&)> makeFile;  // returns the name to pass
    std::string output;                                 // "%s" stands for that name
};

class RefusedImage : public ImageBench, public ::testing::WithParamInterface<std::tuple<uint8_t, Refusal>> {
protected:
    void SetUp() override {
        ImageBench::SetUp();
        Prepare(std::get<0>(GetParam()));
    }
};

// Counting accesses is stricter than comparing contents: even a read of the flash before the
// refusal would fail the test.
TEST_P(RefusedImage, TouchesNoFlash) {
    const Refusal& refusal = std::get<1>(GetParam());
    const std::string name = refusal.makeFile(*this);
    std::string expected = refusal.output;
    if (const size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, name);

    EXPECT_EQ(Output([&] { EXPECT_EQ(WriteFlashFromFile(name.c_str()), 0); }), expected);
    EXPECT_EQ(AccessesTo(kind_), 0u);
    EXPECT_EQ(FirstDifference(Flash(), before), -1);
}

// A name that leads nowhere is "not found"; anything that exists but is no regular file is "not
// opened". The size limit is tested at its edge, one byte over.
const Refusal kRefusals[] = {
    {"Missing", [](ImageBench& t) { return t.Path("absent.bin"); }, "Failed to find file\n"},
    {"NoName", [](ImageBench&) { return std::string(); }, "Failed to find file\n"},
    {"Directory", [](ImageBench& t) { return t.Path(""); }, "Failed to open file %s\n"},
    // A device reads as an empty file, a FIFO blocks the open until a writer comes.
    {"CharacterDevice", [](ImageBench&) { return std::string("/dev/null"); }, "Failed to open file %s\n"},
    {"Fifo",
     [](ImageBench& t) {
         const std::string path = t.Path("pipe");
         // Nobody ever writes to this pipe, so a command that opened it in the usual blocking way
         // would hang the test instead of failing it.
         mkfifo(path.c_str(), 0644);
         return path;
     },
     "Failed to open file %s\n"},
    {"OneBytePastTheFlash",
     [](ImageBench& t) { return t.WriteFile("big.bin", Bytes(FLASH_SIZE + 1, 0)); },
     "Image of 262145 bytes exceeds the flash size of 262144 bytes\n"},
    {"TwiceTheFlash",
     [](ImageBench& t) { return t.WriteFile("big.bin", Bytes(2 * FLASH_SIZE, 0)); },
     "Image of 524288 bytes exceeds the flash size of 262144 bytes\n"},
};

std::string RefusalName(const ::testing::TestParamInfo<std::tuple<uint8_t, Refusal>>& info) {
    return std::string(std::get<0>(info.param) == 0 ? "Io" : "Mmio") + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedImage,
                         ::testing::Combine(::testing::Values(uint8_t(0), uint8_t(1)), ::testing::ValuesIn(kRefusals)),
                         RefusalName);

TEST_P(EachKindImage, UnreadableFileIsRefused) {
    if (geteuid() == 0) GTEST_SKIP() << "file rights do not bind root";
    const std::string path = WriteFile("locked.bin", Bytes(16, 0));
    // The rights go only after the file is written. It can still be found, so the message is the
    // one about opening.
    chmod(path.c_str(), 0);
    EXPECT_EQ(Output([&] { WriteFlashFromFile(path.c_str()); }), "Failed to open file " + path + "\n");
    EXPECT_EQ(AccessesTo(kind_), 0u);
}

// A fault of the flash in the middle of an image: the command names it and stops
// there; the flash holds the file up to the fault and the first sector's erase.
enum class FlashFault { DeadByte, Program, ReadBack };

struct ChunkFault {
    const char* name;
    FlashFault fault;
    uint32_t at;          // the flash address of the fault
    uint32_t size;        // of the image
    int chunksShown;      // percentages shown before the message
    const char* message;  // what follows them
    uint32_t programmed;  // the flash holds the file's bytes below this address
};

class ChunkFaultImage : public ImageBench, public ::testing::WithParamInterface<std::tuple<uint8_t, ChunkFault>> {
protected:
    void SetUp() override {
        ImageBench::SetUp();
        Prepare(std::get<0>(GetParam()));
    }
};

TEST_P(ChunkFaultImage, NamesTheFaultAndStops) {
    const ChunkFault& c = std::get<1>(GetParam());
    Bytes file = SomeBytes(c.size, c.size);
    switch (c.fault) {
    case FlashFault::DeadByte:  // a cell that keeps its erased value: only the verify sees it
        file[c.at] = 0x00;
        Cur().flash.faults.programDeadAt = c.at;
        break;
    case FlashFault::Program: FailProgramAt(c.at); break;
    case FlashFault::ReadBack: FailReadAt(c.at); break;
    }
    const std::string path = WriteFile("image.bin", file);

    EXPECT_EQ(Output([&] { EXPECT_EQ(WriteFlashFromFile(path.c_str()), 0); }),
              "Writing " + std::to_string(c.size) + " bytes into flash: " +
                  Percents(WritePercents(c.size, c.chunksShown)) + c.message);
    Bytes expected = before;
    std::fill(expected.begin(), expected.begin() + SECTOR_SIZE, 0xFF);
    std::copy(file.begin(), file.begin() + c.programmed, expected.begin());
    if (c.fault == FlashFault::DeadByte) expected[c.at] = 0xFF;
    EXPECT_EQ(FirstDifference(Flash(), expected), -1);
}

const ChunkFault kChunkFaults[] = {
    {"VerifyNamesTheByte", FlashFault::DeadByte, 0xC05, 8192, 3, "\nFailed to verify at 0xC05\n", 0x1000},
    {"ProgramNamesTheChunk", FlashFault::Program, 0x1408, 8192, 5,
     "Failed to SPI_Write\nFailed to write ROM on addr=0x1408\n\nFailed to write flash, offset = 0x1400\n", 0x1408},
    {"ReadBackStopsBeforeTheNextChunk", FlashFault::ReadBack, 0x810, 4096, 2,
     "Failed to SPI_Read\nFailed to read ROM on addr=0x810\n\nFailed to read flash, offset = 0x800\n", 0xC00},
};

std::string ChunkFaultName(const ::testing::TestParamInfo<std::tuple<uint8_t, ChunkFault>>& info) {
    return std::string(std::get<0>(info.param) == 0 ? "Io" : "Mmio") + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Faults, ChunkFaultImage,
                         ::testing::Combine(::testing::Values(uint8_t(0), uint8_t(1)), ::testing::ValuesIn(kChunkFaults)),
                         ChunkFaultName);

// The reads of one file fail from a byte on, as on a failing disk: the
// test binary carries the preload library's stdio wrappers (disk_fault.cpp).
class ReadFaultImage : public EachKindImage {
protected:
    // The fault is set through environment variables; reads of this one path fail from the given
    // byte on.
    void FailReadsOf(const std::string& path, uint32_t from) {
        setenv("TVN_READ_FAULT_FILE", path.c_str(), 1);
        setenv("TVN_READ_FAULT_FROM", std::to_string(from).c_str(), 1);
    }
    // The environment belongs to the whole process, so the variables must go, or they would still
    // be set for later tests.
    void TearDown() override {
        unsetenv("TVN_READ_FAULT_FILE");
        unsetenv("TVN_READ_FAULT_FROM");
        EachKindImage::TearDown();
    }
};

// The file has 65 chunks, and the fault hits the first byte of the last one, which also begins a
// new sector. Each chunk must be read from the file before its sector is erased, so the old
// contents from 0x10000 on survive.
TEST_P(ReadFaultImage, StopsBeforeTheChunksSectorIsErased) {
    const Bytes file = SomeBytes(0x10400, 9);
    const std::string path = WriteFile("image.bin", file);
    FailReadsOf(path, 0x10000);

    EXPECT_EQ(Output([&] { EXPECT_EQ(WriteFlashFromFile(path.c_str()), 0); }),
              "Writing 66560 bytes into flash: " + Percents(WritePercents(0x10400, 64)) +
                  "\nFailed to read file, offset = 0x10000\n");
    Bytes expected = before;
    // No 0xFF fill is needed here: the file covers the erased sectors completely.
    std::copy(file.begin(), file.begin() + 0x10000, expected.begin());
    EXPECT_EQ(FirstDifference(Flash(), expected), -1);
}

// The first chunk is read even before the "Writing" line is printed, so the output has only the
// error. It names the start of the chunk, 0, not the failing byte 1000.
TEST_P(ReadFaultImage, InTheFirstChunkTouchesNoFlash) {
    const std::string path = WriteFile("image.bin", SomeBytes(4096, 10));
    FailReadsOf(path, 1000);
    EXPECT_EQ(Output([&] { EXPECT_EQ(WriteFlashFromFile(path.c_str()), 0); }), "\nFailed to read file, offset = 0x0\n");
    EXPECT_EQ(AccessesTo(kind_), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadFaultImage, ::testing::Values(uint8_t(0), uint8_t(1)), KindName);

// A failed erase does not stop the command by itself. Programming flash only turns 1 bits into 0,
// so the old contents of the sector at 0x10000 spoil the new data and the verify reports it. Which
// byte differs first depends on the data, so only the start of the address is matched.
TEST_P(EachKindImage, FailedEraseShowsUpAsAVerifyFault) {
    const Bytes file = SomeBytes(0x10400, 8);
    const std::string path = WriteFile("image.bin", file);
    FailEraseAt(0x10000);

    const std::string out = Output([&] { EXPECT_EQ(WriteFlashFromFile(path.c_str()), 0); });
    EXPECT_NE(out.find("Failed to SPI_SecErase\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nFailed to verify at 0x1"), std::string::npos) << out;
    EXPECT_EQ(out.find("Write flash OK"), std::string::npos) << out;
}

}  // namespace
