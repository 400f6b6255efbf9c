// The adapter scan over plain PCI functions: order, numbering, base masking,
// the table's capacity, selection and the list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flash/flash_ops.h"
#include "platform/adapters.h"
#include "tests/app/front_fixture.h"

namespace {

class AdaptersTest : public FrontTest {
protected:
    std::string List() {
        testing::internal::CaptureStdout();
        ListAdapters();
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
    size_t ConfigReads(uint16_t busDevFunc, uint16_t offset) const {
        // A configuration address packs bus and devFunc above the offset: 0510h with offset 18h is
        // recorded as 05100018h. Each match adds one.
        size_t n = 0;
        for (const sim::Access& a : machine.record.entries)
            n += a.kind == sim::AccessKind::PciConfigRead && a.address == (uint32_t(busDevFunc) << 16 | offset);
        return n;
    }
};

// The functions are added out of order on purpose. 1B4B/9480 goes in first and is listed last,
// while the two 1E5A/4100 functions share a table row and keep the order in which they were added.
TEST_F(AdaptersTest, IoKindFirstByTableRowThenBiosIndexThenMemoryKind) {
    AddPciFunction(0x1B4B, 0x9480, 0x07, 0x00, 0xF7000000);
    AddPciFunction(0x1E5A, 0x4120, 0x05, 0x10, 0xFE51ABCD);  // low word never read
    AddPciFunction(0x11AB, 0x6440, 0x03, 0x00, 0x0000D007);
    AddPciFunction(0x1E5A, 0x4100, 0x04, 0x08, 0x0001E011);  // BIOS index 0
    AddPciFunction(0x8086, 0x1234, 0x00, 0x00, 0x00000000);  // not supported
    // I/O bases lose their low three bits: ABCDFFFEh becomes ABCDFFF8h and 1E011h becomes 1E010h.
    // A memory base keeps only its high word, so FE51ABCDh becomes FE510000h.
    AddPciFunction(0x1E5A, 0x4100, 0x02, 0x00, 0xABCDFFFE);  // BIOS index 1
    EXPECT_EQ(ScanAdapters(), 5);
    EXPECT_EQ(List(),
              "Adapter Information\n"
              "  Adapter#00\n"
              "    VendorID/DeviceID/Bus/DevFunc: 1E5A/4100/04/08  I/O Address: 1E010\n"
              "  Adapter#01\n"
              "    VendorID/DeviceID/Bus/DevFunc: 1E5A/4100/02/00  I/O Address: ABCDFFF8\n"
              "  Adapter#02\n"
              "    VendorID/DeviceID/Bus/DevFunc: 11AB/6440/03/00  I/O Address: D000\n"
              "  Adapter#03\n"
              "    VendorID/DeviceID/Bus/DevFunc: 1E5A/4120/05/10  I/O Address: FE510000\n"
              "  Adapter#04\n"
              "    VendorID/DeviceID/Bus/DevFunc: 1B4B/9480/07/00  I/O Address: F7000000\n"
              "\n");
    EXPECT_EQ(g_Adapters[3].kind, ADAPTER_MMIO);
    EXPECT_EQ(g_Adapters[3].busDevFunc, 0x0510);
    EXPECT_EQ(g_Adapters[0].kind, ADAPTER_IO);
    EXPECT_EQ(ConfigReads(0x0510, 0x18), 0u) << "the memory-kind base is the high word alone";
    EXPECT_EQ(ConfigReads(0x0510, 0x1A), 1u);
    // The total of 24 is six rows times four indices. Only five functions match here, so an index
    // without a device does not end its row early.
    EXPECT_EQ(ConfigReads(0x0408, 0x18), 1u);
    // Every row of both halves asks for four indices.
    EXPECT_EQ(machine.record.count(sim::AccessKind::PciFind), 24u);
}

TEST_F(AdaptersTest, OperationTableIsBoundPerKind) {
    AddPciFunction(0x9005, 0x0450, 0x01, 0x00, 0xC001);
    AddPciFunction(0x11AB, 0x9480, 0x02, 0x00, 0xFD000000);
    ASSERT_EQ(ScanAdapters(), 2);
    // Freshly bound tables serve as the reference. Comparing them whole catches a single entry
    // that was taken from the other kind.
    FlashOps io, mmio;
    BindIoFlashOps(&io);
    BindMmioFlashOps(&mmio);
    EXPECT_EQ(std::memcmp(&g_Adapters[0].ops, &io, sizeof io), 0);
    EXPECT_EQ(std::memcmp(&g_Adapters[1].ops, &mmio, sizeof mmio), 0);
}

TEST_F(AdaptersTest, NinthFoundDeviceIsNeitherRecordedNorCounted) {
    // Shifting by three puts i in the device number and leaves function 0, giving devFunc 00h,
    // 08h, 10h and 18h. These two loops fill all eight entries, the last with base D300h.
    for (uint8_t i = 0; i < 4; ++i) AddPciFunction(0x1E5A, 0x4100, 1, uint8_t(i << 3), 0xE000u + i * 0x100);
    for (uint8_t i = 0; i < 4; ++i) AddPciFunction(0x11AB, 0x6440, 2, uint8_t(i << 3), 0xD000u + i * 0x100);
    // This one is an I/O-kind device and the next a memory-kind one, so the limit is tested in
    // both halves of the scan.
    AddPciFunction(0x9005, 0x0450, 3, 0, 0xC000);
    AddPciFunction(0x1E5A, 0x4120, 4, 0, 0xFE000000);
    EXPECT_EQ(ScanAdapters(), 8);
    EXPECT_EQ(g_Adapters[7].vendorId, 0x11AB);
    EXPECT_EQ(g_Adapters[7].baseAddress, 0xD300u);
    // Devices beyond the eighth are dropped before their base address is read, so no configuration
    // read reaches bus 3 or bus 4.
    EXPECT_EQ(ConfigReads(0x0300, 0x1A), 0u);
    EXPECT_EQ(ConfigReads(0x0400, 0x1A), 0u);
    EXPECT_EQ(SelectAdapter(7), 1);
    EXPECT_EQ(SelectAdapter(8), 0);
}

// Valid indices run from 0 to the count minus 1. With two adapters, index 2 returns 0 and leaves
// both g_CurAdapter and g_CurAdapterIndex at the earlier choice.
TEST_F(AdaptersTest, SelectAtTheCountChangesNothing) {
    AddPciFunction(0x1E5A, 0x4100, 1, 0, 0xE000);
    AddPciFunction(0x1E5A, 0x4100, 2, 0, 0xE100);
    ASSERT_EQ(ScanAdapters(), 2);
    EXPECT_EQ(g_CurAdapter, &g_Adapters[0]);
    EXPECT_EQ(SelectAdapter(1), 1);
    EXPECT_EQ(g_CurAdapter, &g_Adapters[1]);
    EXPECT_EQ(SelectAdapter(2), 0);
    EXPECT_EQ(g_CurAdapter, &g_Adapters[1]);
    EXPECT_EQ(g_CurAdapterIndex, 1);
}

TEST_F(AdaptersTest, MachineWithoutPciBiosHasNoAdapters) {
    AddPciFunction(0x1E5A, 0x4100, 1, 0, 0xE000);
    // The function stays installed and only the BIOS is gone. The scan must return 0 rather than
    // fail, after which even index 0 is refused and the list is its heading and a blank line.
    machine.pci.present = false;
    EXPECT_EQ(ScanAdapters(), 0);
    EXPECT_EQ(SelectAdapter(0), 0);
    EXPECT_EQ(List(), "Adapter Information\n\n");
}

TEST_F(AdaptersTest, FailedConfigurationReadGivesAllOnes) {
    AddPciFunction(0x1E5A, 0x4100, 1, 0, 0x1234E000);
    // Offset 1Ah is the upper half of the register at 18h, hence 1234h out of 1234E000h. A failed
    // read gives FFFFh, which a caller cannot tell from a register that really holds that value.
    EXPECT_EQ(PciReadConfigWord(0x1A, 0x0100), 0x1234);
    EXPECT_EQ(PciReadConfigWord(0x19, 0x0100), 0xFFFF) << "odd offset: the BIOS returns carry set";
    machine.pci.present = false;
    EXPECT_EQ(PciReadConfigWord(0x1A, 0x0100), 0xFFFF);
}

}  // namespace
