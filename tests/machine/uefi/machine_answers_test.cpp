// What the UEFI layer answers for the real-mode facilities, seen through the
// system code: the mode check passes, the A20 test sees an enabled line and
// no port of the 8042 or port 0x92 is touched; ports and the memory window
// go through the root bridge in use; the cursor is ConOut's.
#include <gtest/gtest.h>

#include "console/console.h"
#include "machine/machine.h"
#include "platform/a20_gate.h"
#include "platform/phys_window.h"
#include "tests/machine/uefi/fake_firmware.h"

namespace {

class MachineAnswers : public testing::Test {
protected:
    void SetUp() override {
        firmware.bridges = {&bridge};
        firmware.Install();
    }
    FakeFirmware firmware;
    FakeRootBridge bridge;
};

TEST_F(MachineAnswers, ModeCheckPassesAndA20ReadsEnabledWithoutAnyAccess) {
    EXPECT_EQ(IsProtectedMode(), 0);
    EnableA20();
    EXPECT_EQ(g_A20State, 1);
    RestoreA20();
    EXPECT_TRUE(bridge.accesses.empty()) << bridge.accesses.front();
}

TEST_F(MachineAnswers, PortsAndTheWindowDwordGoThroughTheBridgeInUse) {
    FakeRootBridge other;
    firmware.bridges = {&other, &bridge};
    firmware.Install();
    MachUseHostBridge(1);
    MachOutD(0xE204, 0x12345678);
    EXPECT_EQ(MachInB(0xE200), 0x5A);
    g_PhysBase = 0xFE900000;
    g_PhysOffset = 0x10;
    EXPECT_EQ(PhysReadD(0x10), 0xC0DE0010u);
    PhysWriteD(0x7FFFFFFC, 0xA5A5A5A5);  // the 32-bit sum wraps as the window's base does
    EXPECT_EQ(bridge.accesses,
              (std::vector<std::string>{"io w E204/4", "io r E200/1", "mem r FE900010/4", "mem w 7E8FFFFC/4=A5A5A5A5"}));
    EXPECT_TRUE(other.accesses.empty());
    MachUseHostBridge(0);
    MachInD(0xE210);
    EXPECT_EQ(other.accesses, std::vector<std::string>{"io r E210/4"});
}

TEST_F(MachineAnswers, CursorPrimitivesActOnConOutsMode) {
    firmware.mode.CursorVisible = TRUE;
    firmware.mode.CursorColumn = 42;
    firmware.mode.CursorRow = 7;
    const uint16_t shown = SetCursorShape(CURSOR_HIDDEN);
    uint8_t column, row;
    GetCursorPos(&column, &row);
    SetCursorPos(column, row);
    EXPECT_EQ(SetCursorShape(shown), CURSOR_HIDDEN);
    EXPECT_EQ(std::vector<std::string>({"visible 0", "position 42,7", "visible 1"}), firmware.cursorCalls);
}

}  // namespace
