// Identification of each flash part behind each controller kind, and of a
// part that is not recognised or not there.
#include "tests/flash/flash_fixture.h"

#include <cstring>

#include "flash/spi_flash.h"

namespace {

// Each row of the chip table, behind each controller kind.
class Identify : public FlashTest, public ::testing::WithParamInterface<std::tuple<uint8_t, unsigned>> {};

TEST_P(Identify, FindsThePartAndTakesItsOpcodeSet) {
    const auto [adapter, rowIndex] = GetParam();
    const ChipTableRow& row = g_ChipTable[rowIndex];
    Sim(adapter).flash.type = sim::ChipType(row.type);
    Select(adapter, false);
    BeginCapture();
    EXPECT_EQ(Ops().SPI_Identify(), row.type << 8 | 1);
    EXPECT_EQ(EndCapture(), "");
    EXPECT_EQ(std::memcmp(&g_CurCmdSet, &row.cmds, sizeof g_CurCmdSet), 0);
    // Every probe runs, in table order, each a 2-byte read with address 0.
    std::vector<uint8_t> probes;
    for (const ChipTableRow& probe : g_ChipTable) probes.push_back(probe.cmds.RDID);
    EXPECT_EQ(Opcodes(adapter), probes);
    for (const IssuedCommand& cmd : Commands(adapter)) {
        if (adapter == 0) EXPECT_EQ(cmd.word & 0x00FFFFFF, 0x00D00000u);
        else EXPECT_EQ(cmd.word & 0xFF, 0x27u);
    }
    EXPECT_STREQ(ChipName(uint8_t(row.type)), row.name);
}

INSTANTIATE_TEST_SUITE_P(Parts, Identify,
                         ::testing::Combine(::testing::Values(uint8_t(0), uint8_t(1)),
                                            ::testing::Range(0u, CHIP_TABLE_ROWS)));

TEST(ChipName, CodesOfNoPartAreUnknown) {
    for (unsigned type : {0u, 2u, 4u, 7u, 0xFFu}) EXPECT_STREQ(ChipName(uint8_t(type)), "Unknown") << type;
}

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
    std::string timeouts;
    for (unsigned i = 0; i < CHIP_TABLE_ROWS; ++i) timeouts += "SPI_Identify timeout.\n";
    EXPECT_EQ(EndCapture(), timeouts);
    const SpiCmdSet zero{};
    EXPECT_EQ(std::memcmp(&g_CurCmdSet, &zero, sizeof zero), 0);
    // Each probe: the start sequence and CMD_WAIT_COUNT control reads.
    const uint64_t startAccesses = GetParam() == 0 ? 4 : 2 + 1;  // the memory kind writes the address too
    EXPECT_EQ(Cur().registerAccesses, CHIP_TABLE_ROWS * (startAccesses + CMD_WAIT_COUNT));
}

INSTANTIATE_TEST_SUITE_P(Kinds, IdentifyFails, ::testing::Values(uint8_t(0), uint8_t(1)), KindName);

}  // namespace
