// What the user sees when the hardware fails: each layer's line, innermost
// first, and where each operation stops.
#include "tests/flash/flash_fixture.h"

#include <algorithm>

#include "flash/flash_range.h"
#include "flash/spi_flash.h"

namespace {

constexpr uint8_t RDSR = 0x05, READ = 0x03;

// The direct SPI_ReadSR prints the first line. The poll of two then tries twice and prints its own
// line last, so a failed read uses up one attempt and does not end the poll. The status variable
// keeps 0x5A, as a failed read stores nothing.
TEST_P(EachKind, FailedStatusReadsNestInsideTheFailedPoll) {
    Cur().flash.faults.goStuckOpcode = RDSR;
    // Polls that run to their bound would otherwise be recorded access by access.
    machine.record.enabled = false;
    uint8_t status = 0x5A;
    BeginCapture();
    EXPECT_EQ(Ops().SPI_ReadSR(&status), 0);
    EXPECT_EQ(Ops().SPI_PollSR(0x01, 0x00, 2), 0);
    EXPECT_EQ(EndCapture(), "Failed to SPI_ReadSR\nFailed to SPI_ReadSR\nFailed to SPI_ReadSR\nFailed to SPI_PollSR\n");
    EXPECT_EQ(status, 0x5A);
}

// A bound of zero is a failure with its message, reported without touching the controller.
TEST_P(EachKind, PollOfZeroReadsNothing) {
    BeginCapture();
    EXPECT_EQ(Ops().SPI_PollSR(0x01, 0x00, 0), 0);
    EXPECT_EQ(EndCapture(), "Failed to SPI_PollSR\n");
    EXPECT_TRUE(machine.record.entries.empty());
}

// The part stays busy one read longer than the poll lasts. The first unit of four bytes has
// reached the part by then, so 0x1003 holds its 4 although the write is reported as failed; the
// second unit, from 0x1004, is never sent.
TEST_P(EachKind, PartStuckBusyAfterProgramFailsTheWriteAndTheRange) {
    Cur().flash.busyStatusReads = SR_POLL_COUNT + 1;
    machine.record.enabled = false;
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    BeginCapture();
    EXPECT_EQ(WriteRom(0x1000, data, 8), 0);
    EXPECT_EQ(EndCapture(), "Failed to SPI_PollSR\nFailed to SPI_Write\nFailed to write ROM on addr=0x1000\n");
    EXPECT_EQ(Cur().flash.contents[0x1003], 4);
    EXPECT_EQ(Cur().flash.contents[0x1004], 0xFF);
}

// The poll after the write enable cannot succeed while the busy bit stays set, so no erase is sent
// and byte 0 keeps its value. SPI_SecErase adds no line of its own when the write enable fails.
TEST_P(EachKind, AlwaysBusyStopsAnEraseAtItsWriteEnable) {
    Cur().flash.faults.alwaysBusy = true;
    Cur().flash.contents[0] = 0;
    machine.record.enabled = false;
    BeginCapture();
    EXPECT_EQ(EraseSector(0), 0);
    EXPECT_EQ(EndCapture(), "Failed to SPI_PollSR\nFailed to SPI_WriteEN\n");
    EXPECT_EQ(Cur().flash.contents[0], 0);
}

TEST_P(EachKind, LatchThatNeverSetsStopsTheWriteBeforeTheProgram) {
    Cur().flash.faults.latchNeverSets = true;
    const uint8_t data[4] = {0, 0, 0, 0};
    BeginCapture();
    machine.record.enabled = false;
    EXPECT_EQ(WriteRom(0x3FF00, data, 4), 0);
    EXPECT_EQ(EndCapture(),
              "Failed to SPI_PollSR\nFailed to SPI_WriteEN\nFailed to write ROM on addr=0x3FF00\n");
    EXPECT_EQ(Cur().flash.contents[0x3FF00], 0xFF);
    // The adapter's own counter is used because the record is off. It starts at zero for the test,
    // since Select resets it after the identification.
    EXPECT_EQ(Cur().commands, 1 + SR_POLL_COUNT);  // one write enable and its poll, no program
}

// The data register must not be copied out after a failed wait, so the buffer keeps its 9s.
TEST_P(EachKind, StuckGoBitFailsTheReadAndLeavesTheBufferAlone) {
    Cur().flash.faults.goStuck = true;
    machine.record.enabled = false;
    uint8_t buffer[4] = {9, 9, 9, 9};
    BeginCapture();
    EXPECT_EQ(Ops().SPI_Read(0, buffer, 4), 0);
    EXPECT_EQ(EndCapture(), "Failed to SPI_Read\n");
    EXPECT_EQ(buffer[0], 9);
}

// A slot wrapper that lets the n-th call of an SPI operation find the go bit
// of `opcode` stuck: the failure comes from the controller, at a chosen unit.
struct FailOnCall {
    // The state is static because the slots are plain function pointers, which cannot carry an
    // object.
    static inline sim::Adapter* adapter;
    static inline unsigned calls, failingCall;
    static inline uint8_t opcode;
    static inline uint8_t (*realRead)(uint32_t, uint8_t*, uint8_t);
    static inline uint8_t (*realErase)(uint32_t);

    // Calls count from 1, and the fault is set just before the chosen call goes on to the real
    // operation. Nothing here clears it, so later commands with that opcode would fail as well.
    static void Arm() {
        if (++calls == failingCall) adapter->flash.faults.goStuckOpcode = opcode;
    }
    static uint8_t Read(uint32_t address, uint8_t* buffer, uint8_t length) {
        Arm();
        return realRead(address, buffer, length);
    }
    static uint8_t Erase(uint32_t address) {
        Arm();
        return realErase(address);
    }
};

// The read goes in units of four bytes: calls one and two cover 0x500 and 0x504, and the third
// fails at 0x508, the address in the message. The first eight bytes are delivered and the rest
// keep their 0xEE.
TEST_P(EachKind, ReadRomNamesTheFailingUnitAndKeepsTheUnitsBefore) {
    for (uint32_t a = 0; a < 16; ++a) Cur().flash.contents[0x500 + a] = uint8_t(a);
    FailOnCall::adapter = &Cur();
    // The counter outlives a test, so it must start again for each adapter kind.
    FailOnCall::calls = 0;
    FailOnCall::failingCall = 3;
    FailOnCall::opcode = READ;
    // The real slot is saved before it is replaced; in the other order the wrapper would call
    // itself without end. It need not be put back, since SetUp clears the table and scans anew.
    FailOnCall::realRead = Ops().SPI_Read;
    Ops().SPI_Read = FailOnCall::Read;
    machine.record.enabled = false;
    uint8_t buffer[16];
    std::fill(buffer, buffer + 16, 0xEE);
    BeginCapture();
    EXPECT_EQ(ReadRom(0x500, buffer, 16), 0);
    EXPECT_EQ(EndCapture(), "Failed to SPI_Read\nFailed to read ROM on addr=0x508\n");
    for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(buffer[i], i);
    for (unsigned i = 8; i < 16; ++i) EXPECT_EQ(buffer[i], 0xEE);
    EXPECT_EQ(FailOnCall::calls, 3u);
}

// One byte in each of four sectors is zeroed to show which were erased. Sector 0 turns to 0xFF,
// the second call fails at sector 1, and the call count of 2 shows that sectors 2 and 3 were not
// tried.
TEST_P(EachKind, EraseAllStopsAtTheFailingSector) {
    for (uint32_t sector = 0; sector < 4; ++sector) Cur().flash.contents[sector * SECTOR_SIZE + 7] = 0;
    FailOnCall::adapter = &Cur();
    FailOnCall::calls = 0;
    FailOnCall::failingCall = 2;
    // Only the erase opcode hangs, so the write enable and status reads before it still succeed
    // and the failure falls on the erase itself.
    FailOnCall::opcode = GetParam() == 0 ? 0x52 : 0xD8;
    FailOnCall::realErase = Ops().SPI_SecErase;
    Ops().SPI_SecErase = FailOnCall::Erase;
    machine.record.enabled = false;
    BeginCapture();
    EXPECT_EQ(EraseAll(), 0);
    EXPECT_EQ(EndCapture(), "Failed to SPI_SecErase\n");
    EXPECT_EQ(FailOnCall::calls, 2u);
    EXPECT_EQ(Cur().flash.contents[7], 0xFF);
    EXPECT_EQ(Cur().flash.contents[0x10007], 0);
    EXPECT_EQ(Cur().flash.contents[0x20007], 0);
    EXPECT_EQ(Cur().flash.contents[0x30007], 0);
}


}  // namespace
