// Register slots: command-word encodings, the start sequences and completion
// polls of both controller kinds, and which registers each slot touches.
#include "tests/flash/flash_fixture.h"

namespace {

using sim::AccessKind;

// One set of arguments with the word that each controller kind must make of it.
struct ComposeCase {
    uint8_t opcode, read, length;
    uint32_t address;
    uint32_t ioWord, mmioWord;
};

// The I/O word is the opcode from bit 24, read flag at bit 23, address flag at bit 22, length from
// bit 19 and an 18-bit address: 0x03 with read, length 4 and 0x12344 gives 0x03E12344. The memory
// word is the opcode from bit 8, length from bit 4, read flag 0x04 and address flag 0x02, which
// gives 0x0346.
const ComposeCase kComposeCases[] = {
    {0x05, 1, 1, NO_ADDRESS, 0x05880000, 0x0514},  // status read
    {0x03, 1, 4, 0x12344, 0x03E12344, 0x0346},     // 4-byte read
    {0x15, 1, 2, 0, 0x15D00000, 0x1526},           // identification, address 0 is an address
    {0x03, 1, 4, 0x40000, 0x03E00000, 0x0346},     // bits above 17 dropped
    {0x02, 0, 4, 0x3FFFC, 0x0263FFFC, 0x0242},     // program: no read flag
    {0x06, 0, 0, NO_ADDRESS, 0x06000000, 0x0600},  // write enable
};

// The I/O word has room for the address, so composing it needs no register access.
TEST_F(FlashTest, IoComposeEncodesAndTouchesNothing) {
    Select(0);
    for (const ComposeCase& c : kComposeCases) {
        EXPECT_EQ(Ops().ComposeCmd(c.opcode, c.read, c.length, c.address), c.ioWord) << std::hex << c.ioWord;
    }
    EXPECT_TRUE(machine.record.entries.empty());
}

// The memory word carries only a flag for the address, so composing has a side effect: it loads
// the address register. Address 0 is written like any other; NO_ADDRESS alone skips the write.
TEST_F(FlashTest, MmioComposeWritesTheAddressRegisterOnlyWithAnAddress) {
    Select(1);
    for (const ComposeCase& c : kComposeCases) {
        machine.record.clear();
        EXPECT_EQ(Ops().ComposeCmd(c.opcode, c.read, c.length, c.address), c.mmioWord) << std::hex << c.mmioWord;
        if (c.address == NO_ADDRESS) {
            EXPECT_TRUE(machine.record.entries.empty());
        } else {
            ASSERT_EQ(machine.record.entries.size(), 1u);
            const sim::Access& w = machine.record.entries[0];
            EXPECT_EQ(w.kind, AccessKind::MemoryWrite);
            EXPECT_EQ(w.address, MMIO_BAR + 0xC804);
            // The address is cut to 18 bits, so 0x40000 is written as 0.
            EXPECT_EQ(w.value, c.address & 0x3FFFF);
        }
    }
}

// A bound of zero counts as a failed wait, even with no command running.
TEST_P(EachKind, WaitCmdDoneOfZeroReadsNothing) {
    EXPECT_EQ(Ops().WaitCmdDone(0), 0);
    EXPECT_TRUE(machine.record.entries.empty());
}

// Both kinds fill the same table of slots. A slot whose register the kind lacks must leave the
// hardware alone, and the command read then returns all ones.
TEST_F(FlashTest, MmioCommandRegisterAndIoAddressRegisterAreNoOps) {
    Select(1);
    EXPECT_EQ(Ops().ReadCmdReg(), 0xFFFFFFFFu);
    Ops().WriteCmdReg(0x12345678);
    Select(0);
    Ops().WriteAddrReg(0x12344);
    EXPECT_TRUE(machine.record.entries.empty());
}

// The control register is written twice, first to arm and then with the go bit 0x00100000 added,
// with the command word loaded between. The closing read already shows go clear, as the command is
// done by then.
TEST_F(FlashTest, IoIssueArmsLoadsStartsAndReadsControlOnce) {
    Select(0);
    Ops().IssueCmd(0x05880000);
    const std::vector<sim::Access> expected = {
        {AccessKind::PortWrite, 0xE010, 4, 0x20000000},
        {AccessKind::PortWrite, 0xE014, 4, 0x05880000},
        {AccessKind::PortWrite, 0xE010, 4, 0x20100000},
        {AccessKind::PortRead, 0xE010, 4, 0x20000000},
    };
    ASSERT_EQ(machine.record.entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(machine.record.entries[i].kind, expected[i].kind) << i;
        EXPECT_EQ(machine.record.entries[i].address, expected[i].address) << i;
        EXPECT_EQ(machine.record.entries[i].value, expected[i].value) << i;
    }
}

// The go bit is bit 0 of the same register, so 0x0514 is written as 0x0515 and one write both
// loads and starts the command.
TEST_F(FlashTest, MmioIssueWritesTheWordWithGoAndReadsControlOnce) {
    Select(1);
    Ops().IssueCmd(0x0514);
    ASSERT_EQ(machine.record.entries.size(), 2u);
    EXPECT_EQ(machine.record.entries[0].kind, AccessKind::MemoryWrite);
    EXPECT_EQ(machine.record.entries[0].address, MMIO_BAR + 0xC800);
    EXPECT_EQ(machine.record.entries[0].value, 0x0515u);
    EXPECT_EQ(machine.record.entries[1].kind, AccessKind::MemoryRead);
    EXPECT_EQ(machine.record.entries[1].address, MMIO_BAR + 0xC800);
}

// A command that shows the go bit for three control reads: the read in
// IssueCmd is the first, so the wait needs three more and a bound of two fails.
TEST_P(EachKind, WaitCmdDonePollsTheGoBitUpToItsBound) {
    // After the read in IssueCmd, the wait bounded at two uses up the second and third go reads
    // and fails. The next wait finds the bit clear at once, hence one entry.
    Cur().completionReads = 3;
    const uint32_t rdsr = Ops().ComposeCmd(0x05, 1, 1, NO_ADDRESS);
    Ops().IssueCmd(rdsr);
    machine.record.clear();
    EXPECT_EQ(Ops().WaitCmdDone(2), 0);
    EXPECT_EQ(machine.record.entries.size(), 2u);
    machine.record.clear();
    EXPECT_EQ(Ops().WaitCmdDone(CMD_WAIT_COUNT), 1);
    EXPECT_EQ(machine.record.entries.size(), 1u);

    // The composed word can be issued again as it stands because a status read has no address to
    // reload.
    Ops().IssueCmd(rdsr);
    machine.record.clear();
    EXPECT_EQ(Ops().WaitCmdDone(CMD_WAIT_COUNT), 1);
    EXPECT_EQ(machine.record.entries.size(), 3u);
    EXPECT_EQ(Ops().ReadDataReg() & 0xFF, 0x00u);
}

// With base 0x1FFF8, the control offset 0x10 gives 0x20008 and the data offset 0x18 gives 0x20010;
// cut to 16 bits they are ports 0x0008 and 0x0010.
TEST_F(FlashTest, IoPortIsTheLowSixteenBitsOfTheSum) {
    Select(0);
    g_CurAdapter->baseAddress = 0x1FFF8;
    Ops().ReadCtrl();
    Ops().WriteDataReg(1);
    ASSERT_EQ(machine.record.entries.size(), 2u);
    EXPECT_EQ(machine.record.entries[0].address, 0x0008u);
    EXPECT_EQ(machine.record.entries[1].address, 0x0010u);
}


}  // namespace
