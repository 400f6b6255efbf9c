// The simulated 8042 and port 0x92 as hardware: what software sees on the ports.
#include <gtest/gtest.h>

#include <memory>

#include "sim/kbc8042.h"
#include "sim/machine.h"
#include "sim/pc.h"
#include "sim/system_control_port.h"

namespace {

// Plays software's side of the ports on a sim::Machine, then checks the bytes read back, the state
// in machine.a20 and the count of machine.protocolFaults. A controller command goes to port 0x64
// and its data byte to 0x60; status bit 1 has to clear in between, and bit 0 announces a reply.
TEST(Kbc8042Test, ReadAndWriteOutputPortDriveTheA20Gate) {
    sim::Machine machine;
    sim::AddStandardPcDevices(machine);
    machine.a20.controllerOutput = true;
    machine.portWrite(0x64, 1, 0xD0);
    EXPECT_EQ(machine.portRead(0x64, 1) & 1, 0u) << "input buffer still busy";
    uint32_t status = 0;
    for (int i = 0; i < 10 && !(status & 1); ++i) status = machine.portRead(0x64, 1);
    ASSERT_EQ(status, 0x01u);
    EXPECT_EQ(machine.portRead(0x60, 1), 0xDFu);
    EXPECT_EQ(machine.portRead(0x64, 1), 0x00u);
    machine.portWrite(0x64, 1, 0xD1);
    while (machine.portRead(0x64, 1) & 2) {}
    // 0xDD is 0xDF with bit 1, the A20 gate, cleared; bit 0 stays set because a low reset line
    // counts as a fault.
    machine.portWrite(0x60, 1, 0xDD);
    EXPECT_FALSE(machine.a20.controllerOutput);
    EXPECT_TRUE(machine.protocolFaults.empty());
}

TEST(Kbc8042Test, WriteWhileInputBufferFullIsLostAndRecorded) {
    sim::Machine machine;
    sim::Kbc8042& kbc = machine.add(std::make_unique<sim::Kbc8042>(machine));
    kbc.inputBusyReads = 5;
    machine.portWrite(0x64, 1, 0xD1);
    // No status read separates the two writes, so 0xDF arrives while 0xD1 is still pending and its
    // A20 bit has no effect.
    machine.portWrite(0x60, 1, 0xDF);
    EXPECT_FALSE(machine.a20.controllerOutput);
    EXPECT_EQ(machine.protocolFaults.size(), 1u);
}

TEST(Kbc8042Test, OutputPortWithResetLineLowIsAFault) {
    sim::Machine machine;
    sim::Kbc8042& kbc = machine.add(std::make_unique<sim::Kbc8042>(machine));
    kbc.inputBusyReads = 0;
    machine.portWrite(0x64, 1, 0xD1);
    machine.portWrite(0x60, 1, 0x02);
    EXPECT_EQ(machine.protocolFaults.size(), 1u);
}

TEST(SystemControlPortTest, BitOneIsTheGateBitZeroIsAFault) {
    sim::Machine machine;
    sim::AddStandardPcDevices(machine);
    machine.portWrite(0x92, 1, 0x02);
    EXPECT_TRUE(machine.a20.portA);
    EXPECT_EQ(machine.portRead(0x92, 1), 0x02u);
    EXPECT_TRUE(machine.protocolFaults.empty());
    machine.portWrite(0x92, 1, 0x01);
    EXPECT_FALSE(machine.a20.portA);
    EXPECT_EQ(machine.protocolFaults.size(), 1u);
}

}  // namespace
