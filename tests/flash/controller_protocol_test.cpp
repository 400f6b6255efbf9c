// The simulated controllers report every break of their register protocol.
#include "tests/flash/flash_fixture.h"

#include <functional>

namespace {

// Adapter 0's ports, written out as numbers: IO_BAR is 0xE001, and without its I/O indicator bit
// the base is 0xE000. They do not follow a change of IO_BAR, unlike the memory addresses below.
constexpr uint16_t CTRL = 0xE010, CMD = 0xE014, DATA = 0xE018;
constexpr uint32_t M_CTRL = MMIO_BAR + 0xC800, M_ADDR = MMIO_BAR + 0xC804, M_RDATA = MMIO_BAR + 0xC80C;
constexpr uint32_t ARM = 0x20000000, GO = 0x20100000;
// I/O words hold the opcode in bits 31:24, read in bit 23, address flag in bit 22 and length in
// bits 21:19, so 0x05880000 is opcode 0x05, read, length 1. Memory words hold the opcode in bits
// 15:8, length in bits 6:4, then read (4), address (2) and go (1), so 0x0347 is opcode 0x03,
// length 4, with all three set.
constexpr uint32_t IO_RDSR = 0x05880000, MM_RDSR = 0x0515, MM_READ4 = 0x0347;

struct ProtocolCase {
    const char* name;
    std::function<void(sim::Machine&)> accesses;
    const char* fault;  // part of the first fault reported
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProtocolCase.
void PrintTo(const ProtocolCase& c, std::ostream* os) { *os << c.name; }

class ControllerProtocol : public FlashTest, public ::testing::WithParamInterface<ProtocolCase> {};

TEST_P(ControllerProtocol, RecordsTheBreak) {
    // Keeps a started command running for a few polls, so that a case's very next access still
    // meets it unfinished. Both adapters are set because a case picks its adapter only by the
    // addresses it uses.
    machine.adapters[0]->completionReads = 2;
    machine.adapters[1]->completionReads = 2;
    GetParam().accesses(machine);
    // An assertion that ends the test, since the next line reads element 0.
    ASSERT_FALSE(machine.protocolFaults.empty());
    EXPECT_NE(machine.protocolFaults[0].find(GetParam().fault), std::string::npos) << machine.protocolFaults[0];
    machine.protocolFaults.clear();
}

// The complete start sequence, in the order the controller demands: arm, command word, go. The
// word goes out unchecked, so cases can pass malformed ones.
void IoStart(sim::Machine& m, uint32_t word) {
    m.portWrite(CTRL, 4, ARM);
    m.portWrite(CMD, 4, word);
    m.portWrite(CTRL, 4, GO);
}

// Most bad words differ from a good one in a single field: 0x05A80000 has length 5, and 0x05880004
// has address bits with bit 22 clear.
const ProtocolCase kCases[] = {
    {"IoGoWithoutArm", [](sim::Machine& m) { m.portWrite(CMD, 4, IO_RDSR); m.portWrite(CTRL, 4, GO); },
     "command register written without the 0x20000000 control write"},
    {"IoGoWithoutCommand", [](sim::Machine& m) { m.portWrite(CTRL, 4, ARM); m.portWrite(CTRL, 4, GO); },
     "go written without"},
    {"IoLengthAboveFour", [](sim::Machine& m) { IoStart(m, 0x05A80000); }, "bad command word 0x05A80000"},
    {"IoReservedBit", [](sim::Machine& m) { IoStart(m, 0x058C0000); }, "bad command word"},
    {"IoAddressWithoutFlag", [](sim::Machine& m) { IoStart(m, 0x05880004); }, "bad command word"},
    {"IoDataReadEarly", [](sim::Machine& m) { IoStart(m, IO_RDSR); m.portRead(DATA, 4); },
     "data register read before the command completed"},
    {"IoCommandWrittenWhileRunning", [](sim::Machine& m) { IoStart(m, IO_RDSR); m.portWrite(CMD, 4, IO_RDSR); },
     "command register written while a command runs"},
    {"MmAddressPhaseWithoutAddress", [](sim::Machine& m) { m.memoryWrite(M_CTRL, 4, MM_READ4); },
     "without the address written"},
    {"MmAddressUsedTwice",
     [](sim::Machine& m) {
         m.memoryWrite(M_ADDR, 4, 0x100);
         m.memoryWrite(M_CTRL, 4, MM_READ4);
         // Three polls outlast the completionReads of 2, so the first command is finished and the
         // second start is faulted for its missing address, not for overlapping. One address write
         // serves one command.
         for (int i = 0; i < 3; ++i) m.memoryRead(M_CTRL, 4);
         m.memoryWrite(M_CTRL, 4, MM_READ4);
     },
     "without the address written"},
    {"MmAddressWrittenWhileRunning", [](sim::Machine& m) { m.memoryWrite(M_CTRL, 4, MM_RDSR); m.memoryWrite(M_ADDR, 4, 0); },
     "address register written while a command runs"},
    {"MmReadDataEarly", [](sim::Machine& m) { m.memoryWrite(M_CTRL, 4, MM_RDSR); m.memoryRead(M_RDATA, 4); },
     "read-data register read before the command completed"},
    {"MmLengthAboveFour", [](sim::Machine& m) { m.memoryWrite(M_CTRL, 4, 0x0555); }, "bad command word 0x00000555"},
    {"MmHighBits", [](sim::Machine& m) { m.memoryWrite(M_CTRL, 4, 0x00010515); }, "bad command word"},
    {"MmControlWithoutGo", [](sim::Machine& m) { m.memoryWrite(M_CTRL, 4, 0x0514); }, "without the go bit"},
    // Well-formed command words whose shape the flash part does not take.
    {"StatusReadOfFourBytes", [](sim::Machine& m) { IoStart(m, 0x05A00000); },
     "opcode 0x05 (status read) sent with a read, no address, length 4; it takes a read, no address, length 1"},
    {"WriteEnableAsARead", [](sim::Machine& m) { IoStart(m, 0x06800000); }, "opcode 0x06 (write enable) sent with a read"},
    {"SectorEraseOfFourBytes", [](sim::Machine& m) { IoStart(m, 0x52600000); },
     "opcode 0x52 (sector erase) sent with no read, an address, length 4"},
    {"StatusWriteOfFourBytes", [](sim::Machine& m) { m.memoryWrite(M_CTRL, 4, 0x0141); },
     "opcode 0x01 (status write) sent with no read, no address, length 4"},
    {"IdentificationWithoutAddress", [](sim::Machine& m) { m.memoryWrite(M_CTRL, 4, 0x9025); },
     "opcode 0x90 (identification) sent with a read, no address, length 2; it takes a read, an address"},
    {"IdentificationAtAnAddress", [](sim::Machine& m) { m.memoryWrite(M_ADDR, 4, 0x10); m.memoryWrite(M_CTRL, 4, 0x1527); },
     "opcode 0x15 (identification) sent with address 0x00010; it takes address 0"},
    {"ReadWithoutAddress", [](sim::Machine& m) { IoStart(m, 0x03A00000); }, "opcode 0x03 (read) sent with a read, no address"},
    {"UnknownOpcode", [](sim::Machine& m) { IoStart(m, 0x00000000); }, "opcode 0x00 is no command of the flash parts"},
};

// Case names become part of the test names, so they must be unique and use only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Breaks, ControllerProtocol, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProtocolCase>& info) { return info.param.name; });

// The register use of the system itself, with polls of several reads, is clean.
TEST_F(FlashTest, SlowCommandsFollowingTheSequenceRaiseNoFault) {
    for (uint8_t n = 0; n < 2; ++n) {
        // Set before Select, so the identification probes run slowly too.
        machine.adapters[n]->completionReads = 5;
        machine.adapters[n]->flash.busyStatusReads = 3;
        Select(n);
        uint8_t byte[4] = {0x12, 0, 0, 0};
        EXPECT_EQ(Ops().SPI_Write(0x77, byte, 1), 1);
        EXPECT_EQ(Ops().SPI_Read(0x77, byte, 1), 1);
        EXPECT_EQ(byte[0], 0x12);
    }
}

}  // namespace
