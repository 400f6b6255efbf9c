// The controller commands of one program and one sector erase, read back from
// the access record, on an unprotected and a protected part of each kind.
#include "tests/flash/flash_fixture.h"

#include "flash/spi_flash.h"

namespace {

// The sector erase opcode depends on the part: 0x52 on the I/O adapter's, 0xD8 on the memory
// adapter's.
constexpr uint8_t WREN = 0x06, RDSR = 0x05, WRSR = 0x01, PP = 0x02, SE = 0x52, SE_PM = 0xD8;

uint8_t SectorErase(uint8_t adapter) { return adapter == 0 ? SE : SE_PM; }

// An SPI_Write is a write enable, a status read that waits for the latch, a second status read
// that looks for protection bits, the program and a poll. With two busy reads set, the final poll
// takes three: two busy, one ready. The empty capture shows that an unprotected part brings no
// notice.
TEST_P(EachKind, WriteOnAnUnprotectedPart) {
    Cur().flash.busyStatusReads = 2;
    const uint8_t data[4] = {0x11, 0x22, 0x33, 0x44};
    BeginCapture();
    EXPECT_EQ(Ops().SPI_Write(0x1234, data, 4), 1);
    EXPECT_EQ(EndCapture(), "");
    // The program leaves the part busy for two status reads.
    EXPECT_EQ(Opcodes(GetParam()), (std::vector<uint8_t>{WREN, RDSR, RDSR, PP, RDSR, RDSR, RDSR}));
    // Index 3 is the program: the write enable and two status reads come before it.
    const IssuedCommand pp = Commands(GetParam())[3];
    // The buffer is loaded low byte first, so 11 22 33 44 becomes 0x44332211.
    EXPECT_EQ(pp.txData, 0x44332211u);
    // The I/O word holds the address in its low 18 bits; the memory kind keeps it in a register of
    // its own, so the check differs by kind.
    if (GetParam() == 0) EXPECT_EQ(pp.word, 0x02601234u);
    else EXPECT_EQ(pp.address, 0x1234u);
    EXPECT_EQ(Cur().flash.contents[0x1234], 0x11);
    EXPECT_EQ(Cur().flash.contents[0x1237], 0x44);
}

// Status 0x8C reads as 0x8E in the notice because the write enable has already set the latch,
// 0x02. The status write uses that latch up, so a second write enable and its poll must come
// before the program. One busy read makes the polls after the status write and after the program
// two reads long.
TEST_P(EachKind, WriteOnAProtectedPartLiftsTheProtectionFirst) {
    Cur().flash.status = 0x8C;
    Cur().flash.busyStatusReads = 1;
    const uint8_t data[4] = {0x00, 0x01, 0x02, 0x03};
    BeginCapture();
    EXPECT_EQ(Ops().SPI_Write(0x20000, data, 4), 1);
    EXPECT_EQ(EndCapture(), "SPI_UnProtected: status = 0x8E\n");
    EXPECT_EQ(Opcodes(GetParam()),
              (std::vector<uint8_t>{WREN, RDSR, RDSR, WRSR, RDSR, RDSR, WREN, RDSR, PP, RDSR, RDSR}));
    EXPECT_EQ(Commands(GetParam())[3].txData, 0u);  // the status write clears every bit
    EXPECT_EQ(Cur().flash.statusRegister(), 0x00);
    EXPECT_EQ(Cur().flash.contents[0x20002], 0x02);
}

// The byte at 0x2FFFF is the last of the sector below and must keep its 0x00, which shows that the
// erase stays within its own sector.
TEST_P(EachKind, SectorEraseFollowsTheSameOrder) {
    Cur().flash.contents[0x30000] = 0x00;
    Cur().flash.contents[0x2FFFF] = 0x00;
    EXPECT_EQ(Ops().SPI_SecErase(0x30000), 1);
    EXPECT_EQ(Opcodes(GetParam()), (std::vector<uint8_t>{WREN, RDSR, RDSR, SectorErase(GetParam()), RDSR}));
    EXPECT_EQ(Cur().flash.contents[0x30000], 0xFF);
    EXPECT_EQ(Cur().flash.contents[0x2FFFF], 0x00);

    // Opcodes reads the whole record, so the first erase's commands must go before the second is
    // checked.
    machine.record.clear();
    Cur().flash.status = 0x04;
    Cur().flash.contents[0x30000] = 0x00;
    BeginCapture();
    EXPECT_EQ(Ops().SPI_SecErase(0x30000), 1);
    EXPECT_EQ(EndCapture(), "SPI_UnProtected: status = 0x6\n");
    EXPECT_EQ(Opcodes(GetParam()), (std::vector<uint8_t>{WREN, RDSR, RDSR, WRSR, RDSR, WREN, RDSR,
                                                         SectorErase(GetParam()), RDSR}));
    EXPECT_EQ(Cur().flash.contents[0x30000], 0xFF);
}

// The data register carries all four buffer bytes; the command's length
// limits the transfer.
TEST_P(EachKind, ShortWriteAndReadMoveOnlyTheirLength) {
    const uint8_t data[4] = {0xA0, 0xA1, 0xA2, 0xA3};
    EXPECT_EQ(Ops().SPI_Write(0x100, data, 1), 1);
    EXPECT_EQ(Commands(GetParam())[3].txData, 0xA3A2A1A0u);
    EXPECT_EQ(Cur().flash.contents[0x100], 0xA0);
    EXPECT_EQ(Cur().flash.contents[0x101], 0xFF);

    Cur().flash.contents[0x200] = 0x12;
    Cur().flash.contents[0x201] = 0x34;
    // The 0xEE filler shows whether a two-byte read writes past its length.
    uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(Ops().SPI_Read(0x200, buffer, 2), 1);
    EXPECT_EQ(buffer[0], 0x12);
    EXPECT_EQ(buffer[1], 0x34);
    EXPECT_EQ(buffer[2], 0xEE);
}

// An empty notice also means that no status write is expected; the test chooses its branch by it.
struct UnprotectCase {
    uint8_t status;
    const char* notice;
};

class Unprotect : public FlashTest, public ::testing::WithParamInterface<std::tuple<uint8_t, UnprotectCase>> {};

// SPI_UnProtected is called here with no write enable before it, so the notice shows the status
// just as set, without an added latch bit.
TEST_P(Unprotect, WritesTheStatusOnlyWhenAProtectionBitIsSet) {
    const auto [adapter, c] = GetParam();
    Select(adapter);
    Cur().flash.status = c.status;
    BeginCapture();
    EXPECT_EQ(Ops().SPI_UnProtected(), 1);
    EXPECT_EQ(EndCapture(), c.notice);
    if (*c.notice == '\0') {
        EXPECT_EQ(Opcodes(adapter), (std::vector<uint8_t>{RDSR}));
        EXPECT_EQ(Cur().flash.status, c.status);
    } else {
        // The closing write enable and its poll leave the latch set again for the program or erase
        // that the caller sends next.
        EXPECT_EQ(Opcodes(adapter), (std::vector<uint8_t>{RDSR, WRSR, RDSR, WREN, RDSR}));
        EXPECT_EQ(Commands(adapter)[1].txData, 0u);
    }
}

// Bits 7, 3 and 2 each trigger the status write on their own. The notice prints the value without
// padding, 0x8 and not 0x08.
const UnprotectCase kUnprotectCases[] = {
    {0x00, ""},
    {0x02, ""},  // the latch alone
    {0x10, ""},  // bit 4 is no protection bit
    {0x80, "SPI_UnProtected: status = 0x80\n"},
    {0x08, "SPI_UnProtected: status = 0x8\n"},
    {0x04, "SPI_UnProtected: status = 0x4\n"},
    {0x8E, "SPI_UnProtected: status = 0x8E\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Unprotect,
                         ::testing::Combine(::testing::Values(uint8_t(0), uint8_t(1)),
                                            ::testing::ValuesIn(kUnprotectCases)));

}  // namespace
