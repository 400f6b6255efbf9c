// The simulated PC's virtual clock: what moves it, the BIOS tick count that
// follows it, and the flash part's write cycles that last on it.
#include <gtest/gtest.h>

#include "sim/adapter.h"
#include "sim/machine.h"
#include "sim/part_times.h"

namespace {

constexpr uint16_t CONTROL = 0xE010, COMMAND = 0xE014;
constexpr uint32_t ARM = 0x20000000, GO = 0x00100000;
constexpr uint32_t WREN = 0x06000000, SECTOR_ERASE_AT_0 = 0x52400000, RDSR_1_BYTE = 0x05800000 | 1 << 19;

struct TimedPc {
    explicit TimedPc(sim::Timing timing) {
        machine.time.set(timing, *sim::FindMachineSpeed("modern-uefi"));
        adapter = &sim::AddAdapter(machine, {.kind = sim::ControllerKind::Io, .bar = 0xE001});
    }
    // Starts a command and reads the control register until the go bit
    // clears; how many reads showed it set.
    unsigned command(uint32_t word) {
        machine.portWrite(CONTROL, 4, ARM);
        machine.portWrite(COMMAND, 4, word);
        machine.portWrite(CONTROL, 4, ARM | GO);
        unsigned running = 0;
        while (machine.portRead(CONTROL, 4) & GO) ++running;
        return running;
    }
    uint32_t tickCount() const {
        uint32_t count = 0;
        for (unsigned i = 0; i < 4; ++i) count |= uint32_t(machine.ram[sim::Machine::BIOS_TICK_COUNT + i]) << (8 * i);
        return count;
    }
    sim::Machine machine;
    sim::Adapter* adapter;
};

TEST(VirtualClock, AccessesCostTheProfilesTimeAndCommandsTheirTransfer) {
    TimedPc pc(sim::Timing::Typical);
    pc.machine.portRead(0x80, 1);
    EXPECT_EQ(pc.machine.time.now(), 200u);
    const uint64_t before = pc.machine.time.now();
    // 16 bits at 25 MHz: 640 ns on the wire, during which control reads of
    // 200 ns each see the go bit set.
    EXPECT_EQ(pc.command(RDSR_1_BYTE), 3u);
    EXPECT_EQ(pc.machine.time.now() - before, 3 * 200u + 4 * 200u);
}

TEST(VirtualClock, TickCountFollowsTheClockFromItsTimeOfDayAndWrapsAtMidnight) {
    TimedPc pc(sim::Timing::Typical);
    pc.machine.clock.fixed = true;
    pc.machine.clock.hour = 23, pc.machine.clock.minute = 59, pc.machine.clock.second = 59;
    pc.machine.clock.hundredths = 0;
    pc.machine.portRead(0x80, 1);
    const uint32_t start = pc.tickCount();
    EXPECT_EQ(start, (86399ull * 1000000000) / sim::Machine::NS_PER_TICK);
    EXPECT_EQ(pc.machine.ram[sim::Machine::BIOS_MIDNIGHT_FLAG], 0);
    pc.machine.time.pass(10 * sim::Machine::NS_PER_TICK);
    pc.machine.portRead(0x80, 1);
    EXPECT_EQ(pc.tickCount(), start + 10);
    pc.machine.time.pass(20 * sim::Machine::NS_PER_TICK);  // past midnight
    pc.machine.portRead(0x80, 1);
    EXPECT_LT(pc.tickCount(), 20u);
    EXPECT_EQ(pc.machine.ram[sim::Machine::BIOS_MIDNIGHT_FLAG], 1);
}

TEST(VirtualClock, SectorEraseKeepsThePartBusyForItsDatasheetTime) {
    for (sim::Timing timing : {sim::Timing::Typical, sim::Timing::Slowest}) {
        TimedPc pc(timing);
        const sim::CycleTime& erase = sim::TimesOf(sim::ChipType::AT25F2048).sectorErase;
        const uint64_t lasts = uint64_t(timing == sim::Timing::Slowest ? erase.maximumUs : erase.typicalUs) * 1000;
        pc.command(WREN);
        const uint64_t before = pc.machine.time.now();
        pc.command(SECTOR_ERASE_AT_0);  // the cycle begins with the go write, three writes on
        EXPECT_TRUE(pc.adapter->flash.busy());
        pc.machine.time.pass(before + lasts - pc.machine.time.now());
        EXPECT_TRUE(pc.adapter->flash.busy());
        pc.machine.time.pass(1000);
        EXPECT_FALSE(pc.adapter->flash.busy());
    }
}

TEST(VirtualClock, WithTimingOffThePartIsBusyForItsCountOfStatusReads) {
    TimedPc pc(sim::Timing::Off);
    pc.adapter->flash.busyStatusReads = 2;
    pc.command(WREN);
    pc.command(SECTOR_ERASE_AT_0);
    pc.machine.time.pass(uint64_t(3600) * 1000000000);
    EXPECT_TRUE(pc.adapter->flash.busy());
    pc.command(RDSR_1_BYTE);
    pc.command(RDSR_1_BYTE);
    EXPECT_FALSE(pc.adapter->flash.busy());
}

}  // namespace
