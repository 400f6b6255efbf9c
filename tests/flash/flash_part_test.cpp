// The simulated flash parts: opcode sets, latch, protection, busy time, and
// the faults a test or the bench can set.
#include <gtest/gtest.h>

#include "sim/adapter.h"

namespace {

using sim::ChipType;
using sim::FlashPart;

// Drives a simulated flash part directly by opcode and checks what the status register and the
// contents show afterwards. The Part helper turns each send, receive or status call into a single
// transfer, while program sends write enable (0x06) first, because the part ignores a program when
// its latch is clear. State carries over from command to command within a test, so the order of
// the sends matters, and a fault stays in force until the test clears it.
struct Part {
    FlashPart flash;
    explicit Part(ChipType type) : flash(type) {}
    bool send(uint8_t opcode, std::optional<uint32_t> address = std::nullopt, std::vector<uint8_t> out = {}) {
        uint8_t none[1];
        return flash.transfer(opcode, address, out.data(), unsigned(out.size()), none, 0);
    }
    std::vector<uint8_t> receive(uint8_t opcode, unsigned n, std::optional<uint32_t> address = std::nullopt) {
        std::vector<uint8_t> in(n);
        flash.transfer(opcode, address, nullptr, 0, in.data(), n);
        return in;
    }
    uint8_t status() { return receive(0x05, 1)[0]; }
    void program(uint32_t a, std::vector<uint8_t> data) {
        send(0x06);
        send(0x02, a, data);
    }
};

struct IdCase {
    ChipType chip;
    uint8_t identify, sectorErase, otherErase;
    uint8_t id0, id1;
};

class EachPart : public ::testing::TestWithParam<IdCase> {};

TEST_P(EachPart, AnswersItsOwnOpcodesOnly) {
    const IdCase& c = GetParam();
    Part p(c.chip);
    EXPECT_EQ(p.receive(c.identify, 2, 0), (std::vector<uint8_t>{c.id0, c.id1}));
    // Clears one byte so that an erase becomes visible: it reads 0x00 until a sector erase turns
    // it back to 0xFF.
    p.program(0x10000, {0x00});
    p.send(0x06);
    p.send(c.otherErase, 0x10000);  // another part's erase opcode: ignored, latch kept
    EXPECT_EQ(p.flash.contents[0x10000], 0x00);
    EXPECT_EQ(p.status(), 0x02);
    // 0x1FFFF is the last byte of the 64 KiB sector at 0x10000, so the part has to apply the erase
    // to the whole sector for 0x10000 to change.
    p.send(c.sectorErase, 0x1FFFF);
    EXPECT_EQ(p.flash.contents[0x10000], 0xFF);
    EXPECT_EQ(p.status(), 0x00);
}

INSTANTIATE_TEST_SUITE_P(Parts, EachPart,
                         ::testing::Values(IdCase{ChipType::AT25F2048, 0x15, 0x52, 0xD8, 0x1F, 0x63},
                                           IdCase{ChipType::Winbond, 0xAB, 0x20, 0x52, 0x12, 0x12},
                                           IdCase{ChipType::PM25LV020, 0xAB, 0xD8, 0x20, 0x9D, 0x7D},
                                           IdCase{ChipType::PM25LD020C, 0x90, 0xD8, 0x52, 0x9D, 0x11}));

TEST(FlashPart, WritesNeedTheLatchAndClearIt) {
    Part p(ChipType::AT25F2048);
    p.send(0x02, 0x10, {0x00});
    EXPECT_EQ(p.flash.contents[0x10], 0xFF);
    p.program(0x10, {0x00});
    EXPECT_EQ(p.flash.contents[0x10], 0x00);
    EXPECT_EQ(p.status() & 0x02, 0);
}

TEST(FlashPart, StaysBusyForItsStatusReadsAndIgnoresCommandsMeanwhile) {
    Part p(ChipType::AT25F2048);
    // Two status reads answer 0x01. The third gives 0x00 and not 0x02, which also shows that the
    // write enable sent meanwhile did not set the latch.
    p.flash.busyStatusReads = 2;
    p.program(0x20, {0x00});
    p.send(0x06);  // ignored while busy
    EXPECT_EQ(p.status(), 0x01);
    EXPECT_EQ(p.status(), 0x01);
    EXPECT_EQ(p.status(), 0x00);
}

TEST(FlashPart, ProtectionStopsProgramAndEraseUntilTheStatusWrite) {
    Part p(ChipType::Winbond);
    // Byte 0 starts at 0x00 to expose an erase, byte 1 at 0xFF to expose a program; both must
    // survive while 0x04 is set.
    p.flash.contents[0] = 0x00;
    p.flash.status = 0x04;
    p.program(1, {0x00});
    p.send(0x06);
    p.send(0x20, 0);
    EXPECT_EQ(p.flash.contents[0], 0x00);
    EXPECT_EQ(p.flash.contents[1], 0xFF);
    p.send(0x06);
    p.send(0x01, std::nullopt, {0x10});  // bit 4 is writable, the protection bits are cleared
    EXPECT_EQ(p.status(), 0x10);
    p.program(1, {0x00});
    EXPECT_EQ(p.flash.contents[1], 0x00);
}

// The busy-forever fault of one command: the part works until it runs that command, then stays busy.
TEST(FlashPart, BusyAfterOpcodeStaysBusyFromThatCommandOn) {
    Part p(ChipType::AT25F2048);
    p.flash.faults.busyAfterOpcode = 0x52;
    p.program(0x10, {0x00});
    EXPECT_EQ(p.status(), 0x00) << "a program is another command";
    p.send(0x06);
    p.send(0x52, 0x10000);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(p.status(), 0x01) << i;
    p.send(0x06);
    EXPECT_EQ(p.status(), 0x01) << "write enable is ignored while busy";
}

TEST(FlashPart, Faults) {
    Part p(ChipType::PM25LV020);
    p.flash.faults.readFlipAt = 0x101;
    p.flash.faults.programDeadAt = 0x200;
    p.flash.faults.eraseDeadSector = 2;
    p.flash.faults.stuckProtection = 0x08;
    // Only the second byte lies at 0x101, and its erased 0xFF reads as 0x00.
    EXPECT_EQ(p.receive(0x03, 4, 0x100), (std::vector<uint8_t>{0xFF, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(p.status(), 0x08);
    p.flash.faults.stuckProtection = 0;
    // The two bytes straddle the dead address: 0x1FF takes its 0x00, 0x200 stays 0xFF.
    p.program(0x1FF, {0x00, 0x00});
    EXPECT_EQ(p.flash.contents[0x1FF], 0x00);
    EXPECT_EQ(p.flash.contents[0x200], 0xFF);
    // Sector 2 starts at 2 * 0x10000. The byte is zeroed first, since an erase that fails on a
    // blank byte would go unnoticed.
    p.flash.contents[0x20000] = 0;
    p.send(0x06);
    p.send(0xD8, 0x20000);
    EXPECT_EQ(p.flash.contents[0x20000], 0x00);
    // The identifier goes out low byte first, so 0xBEEF arrives as EF, BE.
    p.flash.faults.identifier = 0xBEEF;
    EXPECT_EQ(p.receive(0xAB, 2, 0), (std::vector<uint8_t>{0xEF, 0xBE}));
    p.flash.faults.latchNeverSets = true;
    p.send(0x06);
    EXPECT_EQ(p.status(), 0x00);
    p.flash.faults.alwaysBusy = true;
    EXPECT_EQ(p.status(), 0x01);
    p.flash.faults.noPart = true;
    EXPECT_FALSE(p.send(0x05));
    EXPECT_TRUE(p.flash.faults.any());
    EXPECT_FALSE(sim::FlashFaults{}.any());
}

}  // namespace
