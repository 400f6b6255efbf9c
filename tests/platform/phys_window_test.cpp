// The descriptor table of the physical memory window and the port primitives.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "machine/bench/bench_machine.h"
#include "machine/machine.h"
#include "platform/phys_window.h"
#include "tests/app/front_fixture.h"

namespace {

using Descriptor = std::array<uint8_t, 8>;

// A selector with its low three bits clear is the descriptor's index times eight, so it serves
// directly as a byte offset into the table.
Descriptor DescriptorAt(uint16_t selector) {
    Descriptor d;
    std::memcpy(d.data(), g_Gdt + selector, 8);
    return d;
}

// A register set above 4 GiB minus 8 KiB, to see where an access lands.
class ProbeMemory : public sim::MemoryDevice {
public:
    bool claimsAddress(uint32_t address) const override { return address >= 0xFE510000 && address < 0xFE520000; }
    // The value returned encodes the address, so a read shows where it landed: FE510010h gives
    // A40B5A4Ah.
    uint32_t readMemory(uint32_t address, unsigned) override { return address ^ 0x5A5A5A5A; }
    void writeMemory(uint32_t address, unsigned, uint32_t value) override {
        lastAddress = address;
        lastValue = value;
    }
    uint32_t lastAddress = 0, lastValue = 0;
};

class WindowTest : public FrontTest {};

TEST_F(WindowTest, PrepareGdtFillsCodeAndDataBasesAndTablePointer) {
    PrepareGdt();
    EXPECT_EQ(DescriptorAt(0x00), (Descriptor{0, 0, 0, 0, 0, 0, 0, 0}));
    // The base is spread over bytes 2, 3, 4 and 7: 40h, 23h, 01h and 00h make 00012340h, the
    // program segment times 16. Code and data differ only in the access byte, 9Ah against 92h.
    EXPECT_EQ(DescriptorAt(SEL_CODE), (Descriptor{0xFF, 0xFF, 0x40, 0x23, 0x01, 0x9A, 0x0F, 0x00}));
    EXPECT_EQ(DescriptorAt(SEL_DATA), (Descriptor{0xFF, 0xFF, 0x40, 0x23, 0x01, 0x92, 0x0F, 0x00}));
    // The limit is the table's size less one: four descriptors of eight bytes give 1Fh.
    EXPECT_EQ(g_GdtPtr.limit, 0x001F);
    EXPECT_EQ(g_GdtPtr.base, uint32_t(BENCH_PROGRAM_SEGMENT) * 16 + MachNearOffset(g_Gdt));
    // LGDT reads a 16-bit limit directly followed by a 32-bit base, so the structure must have no
    // padding between them.
    EXPECT_EQ(sizeof(GdtPointer), 6u);
}

TEST_F(WindowTest, EachAccessRewritesTheWholeWindowBase) {
    ProbeMemory& probe = machine.add(std::make_unique<ProbeMemory>());
    // FE510010h has bit 20 set. With the line off it would turn into FE410010h and miss the
    // probe's range.
    machine.a20.portA = true;
    PrepareGdt();
    g_PhysBase = 0xFE510000;
    EXPECT_EQ(PhysReadD(0x10), 0xFE510010u ^ 0x5A5A5A5Au);
    EXPECT_EQ(DescriptorAt(SEL_WINDOW), (Descriptor{0xFF, 0xFF, 0x10, 0x00, 0x51, 0x92, 0x0F, 0xFE}));
    // Going from a high base to a low one shows up any base byte left over from the access before,
    // such as the 51h or the FEh.
    g_PhysBase = 0x00000000;
    machine.ram[0x2004] = 0x77;
    EXPECT_EQ(PhysReadD(0x2004), 0x77u);
    EXPECT_EQ(DescriptorAt(SEL_WINDOW), (Descriptor{0xFF, 0xFF, 0x04, 0x20, 0x00, 0x92, 0x0F, 0x00}));
    g_PhysBase = 0xFE510000;
    PhysWriteD(0xFFFC, 0xCAFEF00D);
    EXPECT_EQ(probe.lastAddress, 0xFE51FFFCu);
    EXPECT_EQ(probe.lastValue, 0xCAFEF00Du);
    // The two reads are the PhysReadD calls; setting machine.ram directly is not recorded.
    EXPECT_EQ(machine.record.count(sim::AccessKind::MemoryRead), 2u) << "a write does not read back";
    EXPECT_TRUE(machine.protocolFaults.empty());
}

TEST_F(WindowTest, AddressSumWrapsAtFourGigabytes) {
    PrepareGdt();
    machine.ram[0x1000] = 0xA5;
    machine.ram[0x1003] = 0x3C;
    // FFFFF000h plus 2000h is 100001000h, which wraps to 1000h in 32 bits. The read takes A5h from
    // there as its lowest byte and 3Ch from 1003h as its highest; the write at 2004h lands at
    // 1004h.
    g_PhysBase = 0xFFFFF000;
    EXPECT_EQ(PhysReadD(0x2000), 0x3C0000A5u);
    PhysWriteD(0x2004, 0x11223344);
    EXPECT_EQ(machine.ram[0x1004], 0x44);
    EXPECT_EQ(machine.ram[0x1007], 0x11);
    EXPECT_EQ(DescriptorAt(SEL_WINDOW)[2], 0x04);
    EXPECT_EQ(DescriptorAt(SEL_WINDOW)[3], 0x10);
    EXPECT_TRUE(machine.protocolFaults.empty());
}

TEST_F(WindowTest, AccessReturnsWithInterruptsEnabled) {
    PrepareGdt();
    // The flag is cleared again before each call, so the read and the write are each shown to turn
    // interrupts on by themselves.
    machine.interruptsEnabled = false;
    PhysReadD(0);
    EXPECT_TRUE(machine.interruptsEnabled);
    machine.interruptsEnabled = false;
    PhysWriteD(0, 1);
    EXPECT_TRUE(machine.interruptsEnabled);
}

// An adapter's base can be wider than a port number: the list prints 1E010h, while the access goes
// to port E010h. Each call must also be a single four-byte access and not several narrower ones.
TEST_F(WindowTest, PortArgumentUsesItsLowSixteenBits) {
    InPortD(0x0001E010);
    OutPortD(0xABCDE014, 0x12345678);
    ASSERT_EQ(machine.record.entries.size(), 2u);
    const sim::Access in = machine.record.entries[0];
    const sim::Access out = machine.record.entries[1];
    EXPECT_EQ(in.kind, sim::AccessKind::PortRead);
    EXPECT_EQ(in.address, 0xE010u);
    EXPECT_EQ(in.width, 4);
    EXPECT_EQ(out.kind, sim::AccessKind::PortWrite);
    EXPECT_EQ(out.address, 0xE014u);
    EXPECT_EQ(out.width, 4);
    EXPECT_EQ(out.value, 0x12345678u);
}

}  // namespace
