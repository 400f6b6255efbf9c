// Range access in 4-byte units and the 8-bit sums.
#include "tests/flash/flash_fixture.h"

#include <algorithm>
#include <cstring>

#include "flash/flash_range.h"

namespace {

// Writes, reads and erases flash ranges through the selected adapter, then compares the simulated
// contents, the number of commands issued and the captured messages. The EachKind tests run once
// per controller kind and reach the selected adapter's simulation through Cur(), whose command
// counter keeps adding up until it is reset. The Sums test needs no adapter and checks the 8-bit
// checksum arithmetic alone.
TEST_P(EachKind, WriteThenReadARangeAtAnUnalignedStart) {
    uint8_t data[1024];
    for (unsigned i = 0; i < sizeof data; ++i) data[i] = uint8_t(i * 7 + 3);
    EXPECT_EQ(WriteRom(0x10001, data, sizeof data), 1);
    // 1024 bytes make 256 units of 4, so 256 * 5 = 1280 commands are expected.
    EXPECT_EQ(Cur().commands, 256u * 5);  // write enable, two status reads, program, busy poll
    for (unsigned i = 0; i < sizeof data; ++i) ASSERT_EQ(Cur().flash.contents[0x10001 + i], data[i]) << i;

    uint8_t back[1024 + 4];
    // The fill marks the four spare bytes, so a read running past 1024 would show at back[1024].
    std::fill(back, back + sizeof back, 0xEE);
    // Without the reset the 1280 commands of the write would still be in the count.
    Cur().resetCounters();
    EXPECT_EQ(ReadRom(0x10001, back, 1024), 1);
    EXPECT_EQ(Cur().commands, 256u);
    EXPECT_EQ(std::memcmp(back, data, 1024), 0);
    EXPECT_EQ(back[1024], 0xEE);
}

TEST_P(EachKind, ProgramOnlyClearsBits) {
    const uint8_t first[4] = {0xF0, 0xF0, 0xFF, 0x00};
    const uint8_t second[4] = {0x3C, 0xFF, 0x0F, 0xFF};
    EXPECT_EQ(WriteRom(0x40, first, 4), 1);
    EXPECT_EQ(WriteRom(0x40, second, 4), 1);
    // Programming ANDs the new value into the old one: 0xF0 & 0x3C = 0x30.
    EXPECT_EQ(Cur().flash.contents[0x40], 0x30);
    EXPECT_EQ(Cur().flash.contents[0x41], 0xF0);
    EXPECT_EQ(Cur().flash.contents[0x42], 0x0F);
    EXPECT_EQ(Cur().flash.contents[0x43], 0x00);
}

TEST_P(EachKind, EmptyAndRaggedLengthsTouchNoFlash) {
    uint8_t buffer[8] = {};
    BeginCapture();
    EXPECT_EQ(ReadRom(0, buffer, 0), 1);
    EXPECT_EQ(WriteRom(0, buffer, 0), 1);
    EXPECT_EQ(EndCapture(), "");
    BeginCapture();
    EXPECT_EQ(ReadRom(0, buffer, 6), 0);
    EXPECT_EQ(WriteRom(0, buffer, 7), 0);
    EXPECT_EQ(EndCapture(),
              "Failed to read ROM: length 0x6 is not a multiple of 4\n"
              "Failed to write ROM: length 0x7 is not a multiple of 4\n");
    EXPECT_TRUE(machine.record.entries.empty());
    EXPECT_EQ(buffer[0], 0);
}

TEST_P(EachKind, EraseAllErasesEverySectorInOrder) {
    for (uint32_t a = 0; a < FLASH_SIZE; a += 0x1000) Cur().flash.contents[a] = 0;
    EXPECT_EQ(EraseAll(), 1);
    for (uint32_t a = 0; a < FLASH_SIZE; a += 0x1000) ASSERT_EQ(Cur().flash.contents[a], 0xFF) << a;
    std::vector<uint32_t> erased;
    for (const IssuedCommand& c : Commands(GetParam())) {
        // The I/O kind carries the address in the low 18 bits of the command word, enough for
        // 0x3FFFF; the memory kind records it separately.
        if (c.opcode == 0x52 || c.opcode == 0xD8) erased.push_back(GetParam() == 0 ? c.word & 0x3FFFF : c.address);
    }
    EXPECT_EQ(erased, (std::vector<uint32_t>{0x00000, 0x10000, 0x20000, 0x30000}));
}

TEST_P(EachKind, ProtectionThatCannotBeLiftedKeepsTheFlashUnchanged) {
    Cur().flash.faults.stuckProtection = 0x80;
    const uint8_t data[4] = {0, 0, 0, 0};
    BeginCapture();
    EXPECT_EQ(WriteRom(0x100, data, 4), 1);  // the range operation does not read back
    // 0x82 is the stuck bit 0x80 plus the write-enable latch 0x02.
    EXPECT_EQ(EndCapture(), "SPI_UnProtected: status = 0x82\n");
    EXPECT_EQ(Cur().flash.contents[0x100], 0xFF);
}

TEST(Sums, MakeTheRangeSumToZero) {
    const uint8_t ffAndOne[2] = {0xFF, 0x01};
    const uint8_t one[1] = {0x01};
    uint8_t zeros[255] = {};
    EXPECT_EQ(Sum8(ffAndOne, 2), 0x00);
    EXPECT_EQ(NegSum8(one, 1), 0xFF);
    EXPECT_EQ(NegSum8(zeros, 255), 0x00);
    EXPECT_EQ(Sum8(zeros, 0), 0x00);
    EXPECT_EQ(NegSum8(zeros, 0), 0x00);
    uint8_t block[256];
    for (unsigned i = 0; i < 255; ++i) block[i] = uint8_t(i * 13 + 1);
    // The last byte is the negated sum of the 255 before it, so all 256 add up to 0 modulo 256.
    block[255] = NegSum8(block, 255);
    EXPECT_EQ(Sum8(block, 256), 0x00);
}

}  // namespace
