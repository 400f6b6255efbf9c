// The waits of the flash layer on a fast machine: a count of reads that passes
// sooner than the part or controller may take is followed by a time floor.
#include <gtest/gtest.h>

#include "flash/flash_ops.h"
#include "flash/spi_flash.h"
#include "sim/part_times.h"
#include "tests/flash/flash_fixture.h"

namespace {

class WaitFloor : public EachKind {
protected:
    void SetUp() override {
        EachKind::SetUp();
        machine.record.enabled = false;
        machine.time.set(sim::Timing::Slowest, *sim::FindMachineSpeed("modern-uefi"));
    }
    uint64_t MsSince(uint64_t ns) const { return (machine.time.now() - ns) / 1000000; }
};

TEST_P(WaitFloor, PollOfAPartThatNeverFinishesEndsAtItsFloor) {
    Cur().flash.faults.alwaysBusy = true;
    const uint64_t start = machine.time.now();
    BeginCapture();
    EXPECT_EQ(Ops().SPI_PollSR(0x01, 0x00, SR_POLL_COUNT), 0);
    EXPECT_EQ(EndCapture(), "Failed to SPI_PollSR\n");
    // The floor follows the count (500,000 reads, some 1.5 s here), and ends the wait.
    EXPECT_GE(MsSince(start), SR_POLL_FLOOR_MS);
    EXPECT_LT(MsSince(start), SR_POLL_FLOOR_MS + 5000);
}

TEST_P(WaitFloor, StuckCommandEndsAtItsFloor) {
    Cur().flash.faults.goStuck = true;
    Ops().IssueCmd(Ops().ComposeCmd(0x05, 1, 1, NO_ADDRESS));
    const uint64_t start = machine.time.now();
    EXPECT_EQ(Ops().WaitCmdDone(CMD_WAIT_COUNT), 0);
    EXPECT_GE(MsSince(start), CMD_WAIT_FLOOR_MS);
    EXPECT_LT(MsSince(start), CMD_WAIT_FLOOR_MS + 1000);
}

// The part's slowest sector erase is longer than the poll's count of reads
// lasts on this machine; the erase succeeds, and the poll ends as soon as it
// reads the part ready.
TEST_P(WaitFloor, SectorEraseLongerThanTheCountSucceeds) {
    const uint64_t start = machine.time.now();
    BeginCapture();
    EXPECT_EQ(Ops().SPI_SecErase(0x10000), 1);
    EXPECT_EQ(EndCapture(), "");
    EXPECT_FALSE(Cur().flash.busy());
    EXPECT_GT(Cur().commands, SR_POLL_COUNT);  // the count alone would have given up
    EXPECT_GE(MsSince(start), sim::TimesOf(Cur().flash.type).sectorErase.maximumUs / 1000);
}

INSTANTIATE_TEST_SUITE_P(Kinds, WaitFloor, ::testing::Values(0, 1), KindName);

}  // namespace
