// /x and /p: the blocks they store, and the commit's messages on each failure.
#include <numeric>

#include "config/config_ops.h"
#include "flash/spi_flash.h"
#include "tests/config/config_fixture.h"

namespace {

Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7);
    return b;
}

struct FullResetCase {
    uint8_t adapter;
    uint16_t deviceId;
    const char* devStr;  // the 10 bytes of Dev_Str
};

class FullReset : public ConfigTest, public ::testing::WithParamInterface<FullResetCase> {};

// Whatever the flash held, /x leaves exactly the default block, erases the rest
// of the last sector and leaves the other sectors alone; it prints nothing.
TEST_P(FullReset, StoresTheDefaultBlockWhateverTheFlashHeld) {
    Select(GetParam().adapter);
    const Bytes old = Pattern(sim::FLASH_BYTES, 0x3C);
    Flash().contents = old;
    const Outcome o = Run([] { return UpdateConfigBlock(1); });
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.out, "");
    const Bytes block = Block();
    EXPECT_EQ(Hex(block), Hex(DefaultBlock(GetParam().deviceId)));
    EXPECT_EQ(Sum(block), 0u);
    EXPECT_EQ(Hex(Bytes(block.begin() + 0xD6, block.begin() + 0xE0)),
              Hex(Bytes(GetParam().devStr, GetParam().devStr + 10)));
    const auto& c = Flash().contents;
    EXPECT_TRUE(std::all_of(c.begin() + LAST_SECTOR, c.begin() + CONFIG_AT, [](uint8_t v) { return v == 0xFF; }));
    EXPECT_TRUE(std::equal(c.begin(), c.begin() + LAST_SECTOR, old.begin()));
}

INSTANTIATE_TEST_SUITE_P(Devices, FullReset,
                         ::testing::Values(FullResetCase{0, 0x4100, "TVN-4100\0\xFF"},
                                           FullResetCase{1, 0x0450, "TVN-450\0\xFF\xFF"},
                                           FullResetCase{2, 0x4120, "TVN-4120\0\xFF"}),
                         [](const auto& info) { return "Device" + std::to_string(info.param.deviceId); });

// /p keeps everything but hba_flag, the copied bytes of the three names and
// the checksum: the old short name A to I becomes "Tavon", zero, G, H, I.
TEST_F(ConfigTest, FieldsResetKeepsTheRestOfTheBlock) {
    Bytes old = Pattern(256, 0x11);
    std::memcpy(old.data() + 0xB0, "ABCDEFGHI", 9);
    SetBlock(old);
    const Outcome o = Run([] { return UpdateConfigBlock(0); });
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.out, "");

    Bytes expected = old;
    const uint8_t flag[] = {0xA1, 0x08, 0x00, 0x00};
    std::copy(std::begin(flag), std::end(flag), expected.begin() + 0x10);
    std::memcpy(expected.data() + 0xB0, "Tavon\0GHI", 9);
    std::memcpy(expected.data() + 0xB9, "Tavon Technology Corporation", 29);
    std::memcpy(expected.data() + 0xD6, "TVN-4100", 9);  // 0xDF keeps its old byte
    FixChecksum(expected);
    EXPECT_EQ(Hex(Block()), Hex(expected));
}

TEST_F(ConfigTest, FieldsResetOfAnErasedBlockAddsNoSignature) {
    const Outcome o = Run([] { return UpdateConfigBlock(0); });
    EXPECT_EQ(o.result, 1);
    Bytes expected(256, 0xFF);
    const uint8_t flag[] = {0xA1, 0x08, 0x00, 0x00};
    std::copy(std::begin(flag), std::end(flag), expected.begin() + 0x10);
    std::memcpy(expected.data() + 0xB0, "Tavon", 6);
    std::memcpy(expected.data() + 0xB9, "Tavon Technology Corporation", 29);
    std::memcpy(expected.data() + 0xD6, "TVN-4100", 9);
    FixChecksum(expected);
    EXPECT_EQ(Hex(Block()), Hex(expected));
}

TEST_F(ConfigTest, VerifyFailureNamesTheFirstDifferingByte) {
    Flash().faults.programDeadAt = 0x3FF10;
    const Outcome o = Run([] { return UpdateConfigBlock(1); });
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(o.out, "\nFailed to verify at 0x3FF10, expected[A1] value[FF]");
}

TEST_F(ConfigTest, FieldsResetThatCannotReadLeavesTheFlashAlone) {
    const Bytes old = DefaultBlock(0x1234);
    SetBlock(old);
    Flash().faults.goStuckOpcode = g_CurCmdSet.READ;
    const Outcome o = Run([] { return UpdateConfigBlock(0); });
    EXPECT_EQ(o.result, 0);
    EXPECT_TRUE(o.out.ends_with("Failed to read ROM on addr=0x3FF00\nFailed to read!!\n")) << o.out;
    EXPECT_EQ(Block(), old);
}

// Each step of the commit adds its own line after the lower layers' lines.
struct CommitFault {
    const char* name;
    sim::FlashFaults faults;
    const char* lastLines;
};

class CommitFailure : public ConfigTest, public ::testing::WithParamInterface<CommitFault> {};

TEST_P(CommitFailure, EndsWithItsOwnLine) {
    Flash().faults = GetParam().faults;
    const Outcome o = Run([] { return UpdateConfigBlock(1); });
    EXPECT_EQ(o.result, 0);
    EXPECT_TRUE(o.out.ends_with(GetParam().lastLines)) << o.out;
}

// AT25F2048 opcodes: program 0x02, read 0x03.
INSTANTIATE_TEST_SUITE_P(
    Steps, CommitFailure,
    ::testing::Values(CommitFault{"Erase", AlwaysBusy(), "Failed to erase!!\n"},
                      CommitFault{"Program", GoStuckFor(0x02), "Failed to write ROM on addr=0x3FF00\nFailed to write!!\n"},
                      CommitFault{"ReadBack", GoStuckFor(0x03), "Failed to read ROM on addr=0x3FF00\nFailed to read!!\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
