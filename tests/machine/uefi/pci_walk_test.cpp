// The PCI BIOS functions over root bridges: the index-th matching function in
// the order bridges, buses, devices, functions, and the BIOS's status codes.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "tests/machine/uefi/fake_firmware.h"

namespace {

struct Found {
    uint8_t carry, ah, bus, devFunc;
    bool operator==(const Found&) const = default;
};

void PrintTo(const Found& f, std::ostream* os) {
    *os << "carry " << int(f.carry) << " ah " << std::hex << int(f.ah) << " bus " << int(f.bus) << " devFunc "
        << int(f.devFunc);
}

Found Find(uint16_t vendor, uint16_t device, uint16_t index) {
    PciBiosRegs regs{0xEE, 0xEE, 0xEE, 0xEE, 0};
    MachPciFindDevice(vendor, device, index, &regs);
    return regs.carry ? Found{regs.carry, regs.ah, 0, 0} : Found{regs.carry, regs.ah, regs.bh, regs.bl};
}

class PciWalk : public testing::Test {
protected:
    void SetUp() override {
        first.firstBus = 0;
        first.lastBus = 1;
        second.firstBus = 2;
        second.lastBus = 4;
        // Found in this order: bridges, then buses, devices and functions.
        second.AddFunction(2, 0, 0, 0x1E5A, 0x4100);
        first.AddFunction(1, 0, 0, 0x1E5A, 0x4100);
        first.AddFunction(0, 3, 0, 0x8086, 0x1234, true);
        first.AddFunction(0, 3, 2, 0x1E5A, 0x4100);
        first.AddFunction(0, 3, 5, 0x1E5A, 0x4100);
        // A single-function device answers the same for every function number: only function 0 counts.
        first.AddFunction(0, 4, 0, 0x1E5A, 0x4100);
        first.AddFunction(0, 4, 1, 0x1E5A, 0x4100);
        // Another ID, and function 0 absent hides the functions behind it.
        first.AddFunction(0, 6, 0, 0x1E5A, 0x4101);
        first.AddFunction(0, 7, 1, 0x1E5A, 0x4100);
        firmware.bridges = {&first, &second};
        firmware.Install();
    }
    FakeFirmware firmware;
    FakeRootBridge first, second;
};

TEST_F(PciWalk, IndexCountsMatchingFunctionsAcrossBridgesAndBuses) {
    EXPECT_EQ(Find(0x1E5A, 0x4100, 0), (Found{0, 0, 0, 3 << 3 | 2}));
    EXPECT_EQ(Find(0x1E5A, 0x4100, 1), (Found{0, 0, 0, 3 << 3 | 5}));
    EXPECT_EQ(Find(0x1E5A, 0x4100, 2), (Found{0, 0, 0, 4 << 3}));
    EXPECT_EQ(Find(0x1E5A, 0x4100, 3), (Found{0, 0, 1, 0}));
    EXPECT_EQ(Find(0x1E5A, 0x4100, 4), (Found{0, 0, 2, 0}));
    EXPECT_EQ(Find(0x1E5A, 0x4100, 5), (Found{1, 0x86, 0, 0}));
    EXPECT_EQ(Find(0x1E5A, 0x4101, 0), (Found{0, 0, 0, 6 << 3}));
    EXPECT_EQ(Find(0x1E5A, 0x4101, 1), (Found{1, 0x86, 0, 0}));
}

TEST_F(PciWalk, BadVendorIdAndNoBridgesAnswerAsTheBios) {
    EXPECT_EQ(Find(0xFFFF, 0xFFFF, 0), (Found{1, 0x83, 0, 0}));
    firmware.bridges.clear();
    firmware.Install();
    EXPECT_EQ(Find(0x1E5A, 0x4100, 0), (Found{1, 0x86, 0, 0}));
}

TEST_F(PciWalk, BridgeWithoutBusRangeCoversEveryBus) {
    first.describesBuses = false;
    firmware.bridges = {&first};
    first.AddFunction(200, 1, 0, 0x11AB, 0x6440);
    firmware.Install();
    EXPECT_EQ(Find(0x11AB, 0x6440, 0), (Found{0, 0, 200, 1 << 3}));
}

TEST_F(PciWalk, ConfigurationWordsComeFromTheBridgeInUse) {
    PciBiosRegs regs{};
    MachPciFindDevice(0x1E5A, 0x4100, 4, &regs);
    EXPECT_EQ(regs.hostBridge, 1);
    MachUseHostBridge(regs.hostBridge);
    MachPciReadConfigWord(uint16_t(2 << 8 | 0), 2, &regs);
    EXPECT_EQ(regs.carry, 0);
    EXPECT_EQ(regs.cx, 0x4100);
    MachPciReadConfigWord(uint16_t(0 << 8 | 3 << 3 | 2), 0, &regs);  // the first bridge's function
    EXPECT_EQ(regs.cx, 0xFFFF);
    MachUseHostBridge(0);
    MachPciReadConfigWord(uint16_t(0 << 8 | 3 << 3 | 2), 0, &regs);
    EXPECT_EQ(regs.cx, 0x1E5A);
    MachPciReadConfigWord(uint16_t(2 << 8), 3, &regs);
    EXPECT_EQ(regs.carry, 1);
    EXPECT_EQ(regs.ah, 0x87);
    MachUseHostBridge(2);  // no such bridge: nothing answers
    MachPciReadConfigWord(uint16_t(2 << 8 | 0), 2, &regs);
    EXPECT_EQ(regs.carry, 0);
    EXPECT_EQ(regs.cx, 0xFFFF);
}

// Larger servers: a handle buffer of a fixed size would keep none of them.
TEST(PciWalkOfManyBridges, EveryBridgeIsWalked) {
    FakeFirmware firmware;
    std::vector<FakeRootBridge> bridges(40);
    for (size_t i = 0; i < bridges.size(); ++i) {
        bridges[i].firstBus = bridges[i].lastBus = uint8_t(i);
        firmware.bridges.push_back(&bridges[i]);
    }
    bridges[0].AddFunction(0, 1, 0, 0x1E5A, 0x4100);
    bridges[39].AddFunction(39, 2, 0, 0x1E5A, 0x4100);
    firmware.Install();
    PciBiosRegs regs{};
    MachPciFindDevice(0x1E5A, 0x4100, 0, &regs);
    EXPECT_EQ((Found{regs.carry, regs.ah, regs.bh, regs.bl}), (Found{0, 0, 0, 1 << 3}));
    MachPciFindDevice(0x1E5A, 0x4100, 1, &regs);
    EXPECT_EQ((Found{regs.carry, regs.ah, regs.bh, regs.bl}), (Found{0, 0, 39, 2 << 3}));
    EXPECT_EQ(regs.hostBridge, 39);
}

// Segment 1 numbers its buses from 0 again, and two bridges may report the
// same range: the bus says nothing of the bridge, the find's answer does.
TEST(PciWalkOfManyBridges, AFunctionIsReadThroughTheBridgeItWasFoundOn) {
    FakeFirmware firmware;
    FakeRootBridge segment0, segment1;
    segment1.protocol.SegmentNumber = 1;
    segment0.AddFunction(1, 0, 0, 0x1E5A, 0x4100);
    segment1.AddFunction(1, 0, 0, 0x1E5A, 0x4120);
    segment1.functions[{1, 0, 0}][0x1A] = 0x90;  // its own base address
    firmware.bridges = {&segment0, &segment1};
    firmware.Install();
    PciBiosRegs regs{};
    MachPciFindDevice(0x1E5A, 0x4120, 0, &regs);
    EXPECT_EQ((Found{regs.carry, regs.ah, regs.bh, regs.bl}), (Found{0, 0, 1, 0}));
    EXPECT_EQ(regs.hostBridge, 1);
    MachUseHostBridge(regs.hostBridge);
    MachPciReadConfigWord(uint16_t(1 << 8), 0x1A, &regs);
    EXPECT_EQ(regs.cx, 0x0090);
    MachPciReadConfigWord(uint16_t(1 << 8), 2, &regs);
    EXPECT_EQ(regs.cx, 0x4120);
}

}  // namespace
