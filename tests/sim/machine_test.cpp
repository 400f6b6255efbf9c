// The simulated PC's buses: which device answers a port, and which accesses
// report a change of the state that outlasts them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/adapter.h"
#include "sim/machine.h"
#include "sim/pc.h"

namespace {

// Counts the calls of afterStateChange that port accesses cause on a simulated PC, and checks that
// a device added late still answers its port. Each table row runs on a CountingPc of its own and
// gives the count it expects: A20 changes, protocol faults and changed protection bits count,
// while the write enable latch and the busy state do not.
constexpr uint16_t CONTROL = 0xE010, COMMAND = 0xE014, DATA = 0xE018;
constexpr uint32_t ARM = 0x20000000, GO = 0x00100000;
// The top byte is the flash opcode and the byte count starts at bit 19: PROGRAM_4_BYTES is
// 0x02400000 | 0x00200000 = 0x02600000.
constexpr uint32_t WREN = 0x06000000, WRSR_1_BYTE = 0x01000000 | 1 << 19, RDSR_1_BYTE = 0x05800000 | 1 << 19;
constexpr uint32_t PROGRAM_4_BYTES = 0x02400000 | 4 << 19;

// A PC with its standard devices and one I/O-kind adapter at ports 0xE000-0xE0FF,
// counting the calls of afterStateChange.
struct CountingPc {
    CountingPc() {
        sim::AddStandardPcDevices(machine);
        sim::AddAdapter(machine, {.kind = sim::ControllerKind::Io, .bar = 0xE001});
        // Set last, so adding the devices is not counted. The lambda holds this, so a CountingPc
        // must not be copied or moved.
        machine.afterStateChange = [this] { ++reports; };
    }
    // One whole controller command: data, arm, command word, go, then the
    // control read that sees it done.
    void command(uint32_t word, uint32_t data = 0) {
        machine.portWrite(DATA, 4, data);
        machine.portWrite(CONTROL, 4, ARM);
        machine.portWrite(COMMAND, 4, word);
        machine.portWrite(CONTROL, 4, ARM | GO);
        machine.portRead(CONTROL, 4);
    }
    sim::Machine machine;
    int reports = 0;
};

struct ChangeCase {
    const char* what;
    std::function<void(CountingPc&)> act;
    int reports;
};

TEST(MachineTest, AccessesReportExactlyTheChangesOfTheStateThatOutlastsThem) {
    const std::vector<ChangeCase> cases = {
        {"A20 through port 0x92", [](CountingPc& pc) { pc.machine.portWrite(0x92, 1, 0x02); }, 1},
        {"A20 through the 8042's output port",
         [](CountingPc& pc) {
             pc.machine.portWrite(0x64, 1, 0xD1);
             while (pc.machine.portRead(0x64, 1) & 2) {}
             // Only this write changes the gate; the 0xD1 command and the polling add no report.
             pc.machine.portWrite(0x60, 1, 0xDF);
         },
         1},
        {"a protocol fault (a 2-byte register read)", [](CountingPc& pc) { pc.machine.portRead(CONTROL, 2); }, 1},
        {"a status write that sets protection bits",
         [](CountingPc& pc) {
             // Without the write enable the part ignores the status write. 0x8C then sets bits 7,
             // 3 and 2, reported as one change.
             pc.command(WREN);
             pc.command(WRSR_1_BYTE, 0x8C);
         },
         1},
        {"a status write that leaves the bits as they were",
         [](CountingPc& pc) {
             pc.command(WREN);
             pc.command(WRSR_1_BYTE, 0x00);
         },
         0},
        {"write enable, program and status reads (latch and busy only)",
         [](CountingPc& pc) {
             pc.command(WREN);
             pc.command(PROGRAM_4_BYTES, 0x12345678);
             pc.command(RDSR_1_BYTE);
         },
         0},
    };
    for (const ChangeCase& c : cases) {
        CountingPc pc;
        c.act(pc);
        EXPECT_EQ(pc.reports, c.reports) << c.what;
        if (c.reports == 0) EXPECT_TRUE(pc.machine.protocolFaults.empty()) << c.what;
    }
}

TEST(MachineTest, APortDeviceAddedAfterThePortWasUsedAnswersIt) {
    sim::Machine machine;
    // Using the port while it is still empty matters: an answer remembered from this read would
    // keep giving 0xFF below.
    EXPECT_EQ(machine.portRead(0x92, 1), 0xFFu) << "no device: the bus floats";
    sim::AddStandardPcDevices(machine);
    machine.portWrite(0x92, 1, 0x02);
    EXPECT_EQ(machine.portRead(0x92, 1), 0x02u);
    EXPECT_TRUE(machine.a20.portA);
}

}  // namespace
