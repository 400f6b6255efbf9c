// The processor-mode check and the A20 gate, judged from the access record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "machine/bench/bench_machine.h"
#include "platform/a20_gate.h"
#include "platform/phys_window.h"
#include "tests/app/front_fixture.h"

namespace {

// Ports 60h and 64h are the keyboard controller's data port and its command and status port. Bit 1
// of port 92h is the second path to the A20 line, and bit 0 of that port resets the processor.
constexpr uint16_t KBC_DATA = 0x60;
constexpr uint16_t KBC_STATUS = 0x64;
constexpr uint16_t PORT_A = 0x92;

class A20Test : public FrontTest {
protected:
    // One I/O-kind adapter at bus 2, devFunc 08h gives the scan something to find. Its base
    // register reads E001h, which is E000h once the low bits are masked off.
    A20Test() { AddPciFunction(0x1E5A, 0x4100, 0x02, 0x08, 0x0000E001); }

    // Reads count as well as writes, so a zero here means that not even a status poll took place.
    size_t ControllerAndPortAAccesses() const {
        return machine.record.countPort(KBC_DATA) + machine.record.countPort(KBC_STATUS) +
               machine.record.countPort(PORT_A);
    }

    // Values written to a port, in order.
    std::vector<uint32_t> Writes(uint16_t port) const {
        std::vector<uint32_t> values;
        for (const sim::Access& a : PortAccesses(port))
            if (a.kind == sim::AccessKind::PortWrite) values.push_back(a.value);
        return values;
    }

    // Output-port values written after D1h, in order.
    std::vector<uint32_t> OutputPortWrites() const {
        std::vector<uint32_t> values;
        // D1h on port 64h tells the controller that the next data byte is for its output port. Any
        // other command clears the flag again: after D1h, DFh, FFh only DFh is collected, and data
        // bytes that belong to other commands stay out of the list.
        bool afterD1 = false;
        for (const sim::Access& a : machine.record.entries) {
            if (a.kind != sim::AccessKind::PortWrite) continue;
            if (a.address == KBC_STATUS) afterD1 = a.value == 0xD1;
            if (a.address == KBC_DATA && afterD1) values.push_back(a.value);
        }
        return values;
    }

    // The line as seen at the first PCI BIOS call of the scan.
    bool LineAtScan() const {
        const size_t scan = FirstAccess(sim::AccessKind::PciFind);
        EXPECT_LT(scan, machine.record.entries.size());
        // The replay works on a copy, because machine.a20 already holds the state after the
        // restore when the test asks. It starts from the gate Start() saved and applies the port
        // writes that came before the scan.
        sim::A20Gate gate = startGate;
        bool afterD1 = false;
        for (size_t i = 0; i < scan; ++i) {
            const sim::Access& a = machine.record.entries[i];
            if (a.kind != sim::AccessKind::PortWrite) continue;
            if (a.address == KBC_STATUS) afterD1 = a.value == 0xD1;
            // Bit 1 of the output port drives A20: DFh has it set and turns the line on, DDh has
            // it clear and turns the line off.
            if (a.address == KBC_DATA && afterD1) gate.controllerOutput = a.value & 2;
            if (a.address == PORT_A) gate.portA = a.value & 2;
        }
        return gate.line();
    }

    // Call this after the line and the gate's flags are set and before Run(), since LineAtScan()
    // takes both the starting state and controllerEffective from this copy.
    void Start() { startGate = machine.a20; }
    sim::A20Gate startGate;
};

// The run must neither enable nor restore anything when it finds the line on; a restore without a
// preceding enable would turn off a line that was on before the program started.
TEST_F(A20Test, AlreadyEnabledTouchesNeitherControllerNorPortA) {
    SetA20Line(true);
    const MainRun run = Run({"/l"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ControllerAndPortAAccesses(), 0u);
    EXPECT_TRUE(machine.a20.line());
}

TEST_F(A20Test, EnabledAndRestoredThroughTheController) {
    SetA20Line(false);
    Start();
    const MainRun run = Run({"/l"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(LineAtScan());
    // Exactly two output-port values are allowed: DFh for the enable and DDh, the same byte
    // without bit 1, for the restore.
    EXPECT_EQ(OutputPortWrites(), (std::vector<uint32_t>{0xDF, 0xDD}));
    EXPECT_EQ(machine.record.countPort(PORT_A), 0u);
    EXPECT_FALSE(machine.a20.line());
    // The program's own memory test is run once more after the exit, so that its verdict in
    // g_A20State is checked against the simulated line, which is off by now.
    machine.record.clear();
    IsA20Enabled();
    EXPECT_EQ(g_A20State, 0);
    EXPECT_TRUE(machine.interruptsEnabled);
    EXPECT_TRUE(machine.protocolFaults.empty());
}

TEST_F(A20Test, ControllerWithoutEffectFallsBackToPortABothWays) {
    SetA20Line(false);
    // The controller still accepts its commands, but the line does not follow them. This has to be
    // set before Start(), or the replay in LineAtScan() would count the DFh write as enough.
    machine.a20.controllerEffective = false;
    Start();
    const MainRun run = Run({"/l"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(LineAtScan());
    EXPECT_EQ(OutputPortWrites(), (std::vector<uint32_t>{0xDF, 0xDD}));
    // With the other bits of port 92h at zero, the enable writes 02h and the restore 00h. The
    // controller writes are still made both times, so each path that was turned on is turned off
    // again.
    EXPECT_EQ(Writes(PORT_A), (std::vector<uint32_t>{0x02, 0x00}));
    EXPECT_FALSE(machine.a20.line());
    EXPECT_TRUE(machine.protocolFaults.empty());
}

// Equal bytes at 0 and 1 MiB look like a wrapping address space: the line
// counts as disabled whatever its state. The enable ends at port 0x92, and the
// restore turns off both paths the enable wrote, although its re-test already
// reports the line off after the controller.
class A20FooledTest : public A20Test, public ::testing::WithParamInterface<bool> {};

TEST_P(A20FooledTest, EqualBytesAtZeroAndOneMegabyteCountAsDisabledAndEndOff) {
    SetA20Line(GetParam());
    // Writing the RAM array directly leaves no entry in the access record. Eight equal bytes are
    // enough to make the program's comparison of the two addresses report a wrap.
    for (uint32_t i = 0; i < 8; ++i) machine.ram[0x100000 + i] = machine.ram[i];
    const MainRun run = Run({"/l"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(OutputPortWrites(), (std::vector<uint32_t>{0xDF, 0xDD}));
    EXPECT_EQ(Writes(PORT_A), (std::vector<uint32_t>{0x02, 0x00}));
    const size_t scan = FirstAccess(sim::AccessKind::PciFind);
    const auto& entries = machine.record.entries;
    const auto firstPortAWrite = std::find_if(entries.begin(), entries.end(), [](const sim::Access& a) {
        return a.kind == sim::AccessKind::PortWrite && a.address == PORT_A;
    });
    EXPECT_LT(size_t(firstPortAWrite - entries.begin()), scan) << "the line is on through port 0x92 for the scan";
    // This holds for the "On" case too: the program took the line for disabled at the start, so
    // its restore leaves it off.
    EXPECT_FALSE(machine.a20.line());
    EXPECT_TRUE(machine.protocolFaults.empty());
}

INSTANTIATE_TEST_SUITE_P(LineAtStart, A20FooledTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

TEST_F(A20Test, Virtual8086ModeEndsBeforeAnyA20OrPciAccess) {
    SetA20Line(false);
    machine.virtual8086 = true;
    // The 55h is a marker in the lowest base byte of the code descriptor. The check at the end
    // finds it overwritten, which shows that the table is prepared even on a run that stops at the
    // mode check.
    g_Gdt[SEL_CODE + 2] = 0x55;
    const MainRun run = Run({"/l"});
    EXPECT_EQ(run.out, std::string(BANNER) + "Error: This program can not run under V86/Protected Mode\n");
    EXPECT_EQ(run.status, 1);
    // The one machine status word read is the whole record: no port, PCI or memory access may come
    // before or after the refusal. The assertion also guards the index in the next check.
    ASSERT_EQ(machine.record.entries.size(), 1u);
    EXPECT_EQ(machine.record.entries[0].kind, sim::AccessKind::MswRead);
    EXPECT_EQ(g_Gdt[SEL_CODE + 2], uint8_t(BENCH_PROGRAM_SEGMENT * 16)) << "descriptor bases are prepared first";
}

class A20ExitTest : public A20Test, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(A20ExitTest, EveryExitAfterEnableRestoresTheLine) {
    SetA20Line(false);
    // The exit status is left unchecked, because these command lines need not end alike; only the
    // enable and restore pair and the final line matter here.
    Run(GetParam());
    EXPECT_EQ(OutputPortWrites(), (std::vector<uint32_t>{0xDF, 0xDD}));
    EXPECT_FALSE(machine.a20.line());
}

INSTANTIATE_TEST_SUITE_P(Paths, A20ExitTest,
                         ::testing::Values(std::vector<std::string>{"/c", "0"},
                                           std::vector<std::string>{"/c", "1", "/l"},
                                           std::vector<std::string>{"/l"}));

// The end of the process from inside an operation restores the line before
// exiting; the child reports the line it leaves behind.
TEST_F(A20Test, EndProcessRestoresTheLineThenExits) {
    // A function registered with atexit takes no arguments and its lambda can capture nothing, so
    // the machine is reached through a static pointer.
    static sim::Machine* s_machine;
    s_machine = &machine;
    SetA20Line(false);
    // The statement runs in a child process, so the parent's machine keeps its state. If the
    // enable fails, _Exit(7) skips the atexit handler, and the test fails on both the exit code
    // and the absent message.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fprintf(stderr, "line %s\n", s_machine->a20.line() ? "on" : "off"); });
            EnableA20();
            if (!s_machine->a20.line()) std::_Exit(7);
            EndProcess(1);
        },
        ::testing::ExitedWithCode(1), "line off");
}

TEST_F(A20Test, ControllerThatNeverTakesAByteEndsAtPortA) {
    SetA20Line(false);
    // The input buffer stays full for good, so the controller is never ready for a command. The
    // wait has to give up after 100000 status reads without having written one, which the empty
    // list of writes to port 64h confirms.
    kbc.inputNeverClears = true;
    EnableA20();
    EXPECT_TRUE(machine.a20.portA);
    EXPECT_EQ(machine.record.countPort(KBC_STATUS), 100000u) << "one bounded wait, then port 0x92";
    EXPECT_TRUE(Writes(KBC_STATUS).empty());
    EXPECT_TRUE(machine.interruptsEnabled);
}

TEST_F(A20Test, ByteWaitingInTheOutputBufferIsReadAway) {
    SetA20Line(false);
    // A key's byte already sits in the output buffer when the enable starts. The first access to
    // port 60h must be the read that removes it, ahead of the write of the output-port value.
    kbc.keyboardSends(0x1C);
    EnableA20();
    EXPECT_TRUE(machine.a20.controllerOutput);
    EXPECT_EQ(machine.record.countPort(PORT_A), 0u);
    const std::vector<sim::Access> data = PortAccesses(KBC_DATA);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.front().kind, sim::AccessKind::PortRead);
    EXPECT_EQ(data.front().value, 0x1Cu);
    EXPECT_TRUE(machine.protocolFaults.empty());
}

TEST_F(A20Test, SetA20GateReturnsWithInterruptsEnabled) {
    // Interrupts are off on entry and on afterwards: the function turns them on rather than
    // restoring the caller's state, so a caller that needs them off must disable them again.
    machine.interruptsEnabled = false;
    SetA20Gate(1);
    EXPECT_TRUE(machine.interruptsEnabled);
    EXPECT_TRUE(machine.a20.line());
}

TEST_F(A20Test, PortAWriteKeepsOtherBitsAndNeverResets) {
    SetA20Line(false);
    machine.a20.controllerEffective = false;
    // The port is read, changed in bit 1 and written back: 50h becomes 52h for the enable and 50h
    // again for the restore. Bit 0 stays clear in both values, as setting it would reset the
    // machine.
    portA.otherBits = 0x50;
    EnableA20();
    RestoreA20();
    EXPECT_EQ(Writes(PORT_A), (std::vector<uint32_t>{0x52, 0x50}));
    EXPECT_TRUE(machine.protocolFaults.empty());
}

}  // namespace
