// Identification of each flash part behind each controller kind, and of a
// part that is not recognised or not there.
#include "tests/flash/flash_fixture.h"

#include <cstring>

#include "flash/spi_flash.h"

namespace {

using sim::ChipType;

struct PartCase {
    ChipType chip;
    uint16_t result;
    unsigned row;  // of g_ChipTable
};

class Identify : public FlashTest, public ::testing::WithParamInterface<std::tuple<uint8_t, PartCase>> {};

TEST_P(Identify, FindsThePartAndTakesItsOpcodeSet) {
    const auto [adapter, c] = GetParam();
    Sim(adapter).flash.type = c.chip;
    Select(adapter, false);
    BeginCapture();
    EXPECT_EQ(Ops().SPI_Identify(), c.result);
    EXPECT_EQ(EndCapture(), "");
    EXPECT_EQ(std::memcmp(&g_CurCmdSet, &g_ChipTable[c.row].cmds, sizeof g_CurCmdSet), 0);
    // All four probes run, each a 2-byte read with address 0.
    const std::vector<uint8_t> probes = {0x15, 0xAB, 0xAB, 0x90};
    EXPECT_EQ(Opcodes(adapter), probes);
    for (const IssuedCommand& cmd : Commands(adapter)) {
        if (adapter == 0) EXPECT_EQ(cmd.word & 0x00FFFFFF, 0x00D00000u);
        else EXPECT_EQ(cmd.word & 0xFF, 0x27u);
    }
    EXPECT_STREQ(g_ChipNames[c.result >> 8], g_ChipNames[g_ChipTable[c.row].type]);
}

const PartCase kParts[] = {
    {ChipType::AT25F2048, 0x0101, 0},
    {ChipType::Winbond, 0x0301, 1},
    {ChipType::PM25LV020, 0x0501, 2},
    {ChipType::PM25LD020C, 0x0601, 3},
};

INSTANTIATE_TEST_SUITE_P(Parts, Identify,
                         ::testing::Combine(::testing::Values(uint8_t(0), uint8_t(1)), ::testing::ValuesIn(kParts)));

class IdentifyFails : public EachKind {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        Select(GetParam(), false);
    }
};

TEST_P(IdentifyFails, OtherIdentifierMatchesNothingQuietly) {
    Cur().flash.faults.identifier = 0x2020;
    BeginCapture();
    EXPECT_EQ(Ops().SPI_Identify(), 0);
    EXPECT_EQ(EndCapture(), "");
    EXPECT_EQ(g_CurCmdSet.RDSR, 0);
}

TEST_P(IdentifyFails, NoPartTimesOutEveryProbe) {
    Cur().flash.faults.noPart = true;
    machine.record.enabled = false;
    BeginCapture();
    EXPECT_EQ(Ops().SPI_Identify(), 0);
    EXPECT_EQ(EndCapture(), "SPI_Identify timeout.\nSPI_Identify timeout.\nSPI_Identify timeout.\nSPI_Identify timeout.\n");
    const SpiCmdSet zero{};
    EXPECT_EQ(std::memcmp(&g_CurCmdSet, &zero, sizeof zero), 0);
    // Each probe: the start sequence and CMD_WAIT_COUNT control reads.
    const uint64_t startAccesses = GetParam() == 0 ? 4 : 2 + 1;  // the memory kind writes the address too
    EXPECT_EQ(Cur().registerAccesses, 4 * (startAccesses + CMD_WAIT_COUNT));
}

INSTANTIATE_TEST_SUITE_P(Kinds, IdentifyFails, ::testing::Values(uint8_t(0), uint8_t(1)), KindName);

}  // namespace
