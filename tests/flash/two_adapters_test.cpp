// With one adapter of each kind on the bench, operations on the selected one
// leave the other's flash, status register and registers alone.
#include "tests/flash/flash_fixture.h"

#include <cstring>

#include "flash/flash_range.h"

namespace {

TEST_P(EachKind, OtherAdapterIsNotTouched) {
    const uint8_t other = GetParam() == 0 ? 1 : 0;
    Sim(other).flash.status = 0x8C;
    const std::vector<uint8_t> otherFlash = Sim(other).flash.contents;
    Cur().flash.status = 0x8C;

    uint8_t data[256];
    for (unsigned i = 0; i < sizeof data; ++i) data[i] = uint8_t(i);
    BeginCapture();
    EXPECT_EQ(EraseSector(0x30000), 1);
    EXPECT_EQ(WriteRom(CONFIG_OFFSET, data, sizeof data), 1);
    EndCapture();
    uint8_t back[256];
    EXPECT_EQ(ReadRom(CONFIG_OFFSET, back, sizeof back), 1);
    EXPECT_EQ(std::memcmp(back, data, sizeof data), 0);

    EXPECT_GT(AccessesTo(GetParam()), 0u);
    EXPECT_EQ(AccessesTo(other), 0u);
    EXPECT_EQ(Sim(other).commands, 0u);
    EXPECT_EQ(Sim(other).registerAccesses, 0u);
    EXPECT_EQ(Sim(other).flash.status, 0x8C);
    EXPECT_TRUE(Sim(other).flash.contents == otherFlash);
    EXPECT_EQ(Cur().flash.statusRegister(), 0x00);
}

}  // namespace
