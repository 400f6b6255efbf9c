/*
 * Builds a fresh simulated PC around each test and turns its raw access record back into flash
 * commands. SetUp attaches the machine, adds both adapters, clears the global adapter state and
 * scans; Select then identifies a part and empties the record, so that the queries see only what
 * the test does. Commands replays the recorded register writes, and Opcodes is a shorter view of
 * its result. TearDown fails the test on a protocol fault still listed and detaches the machine.
 */
#include "tests/flash/flash_fixture.h"

#include <cstdio>
#include <cstring>

#include "flash/spi_flash.h"
#include "machine/bench/bench_machine.h"
#include "platform/phys_window.h"

void FlashTest::SetUp() {
    BenchAttach(&machine);
    // With A20 off, address bit 20 is forced to zero and 0xFE100000 would become 0xFE000000.
    machine.a20.portA = true;
    // The order matters: tests use one number both for the simulated adapter and for its entry in
    // the scanned table, so the I/O adapter must come first in both.
    sim::AddAdapter(machine, {.kind = sim::ControllerKind::Io, .vendorId = 0x1E5A, .deviceId = 0x4100,
                              .chip = sim::ChipType::AT25F2048, .bus = 1, .devFunc = 0x08, .bar = IO_BAR});
    sim::AddAdapter(machine, {.kind = sim::ControllerKind::Mmio, .vendorId = 0x1E5A, .deviceId = 0x4120,
                              .chip = sim::ChipType::PM25LD020C, .bus = 2, .devFunc = 0x00, .bar = MMIO_BAR});
    // These globals outlive a test, so what the last one selected or replaced is wiped before the
    // scan.
    std::memset(g_Adapters, 0, sizeof g_Adapters);
    g_AdapterCount = 0;
    g_CurAdapterIndex = 0;
    g_CurAdapter = &g_Adapters[0];
    std::memset(&g_CurCmdSet, 0, sizeof g_CurCmdSet);
    PrepareGdt();
    ASSERT_EQ(ScanAdapters(), 2);
}

void FlashTest::TearDown() {
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(machine.protocolFaults.empty()) << machine.protocolFaults.front();
    BenchAttach(nullptr);
}

void FlashTest::Select(uint8_t number, bool identify) {
    ASSERT_TRUE(SelectAdapter(number));
    // Identification sends commands too, so it must come before the record and counters are
    // cleared.
    if (identify) ASSERT_NE(Ops().SPI_Identify(), 0);
    machine.record.clear();
    Sim(number).resetCounters();
}

// Keeps the last value written to each register and adds a command at each start. On the I/O kind
// a start is a control write of exactly 0x20100000, so the arming write is passed over; on the
// memory kind each control write is one. A command that loads no data shows the value left by an
// earlier write, or 0.
std::vector<IssuedCommand> FlashTest::Commands(uint8_t number) const {
    std::vector<IssuedCommand> commands;
    const AdapterInfo& a = g_Adapters[number];
    uint32_t tx = 0, word = 0, address = 0;
    for (const sim::Access& e : machine.record.entries) {
        if (a.kind == ADAPTER_IO && e.kind == sim::AccessKind::PortWrite) {
            const uint16_t offset = uint16_t(e.address - a.baseAddress);
            if (offset == 0x18) tx = e.value;
            if (offset == 0x14) word = e.value;
            if (offset == 0x10 && e.value == 0x20100000) commands.push_back({uint8_t(word >> 24), word, tx, 0});
        } else if (a.kind == ADAPTER_MMIO && e.kind == sim::AccessKind::MemoryWrite) {
            const uint32_t offset = e.address - a.baseAddress;
            if (offset == 0xC808) tx = e.value;
            if (offset == 0xC804) address = e.value;
            if (offset == 0xC800) commands.push_back({uint8_t(e.value >> 8), e.value, tx, address});
        }
    }
    return commands;
}

std::vector<uint8_t> FlashTest::Opcodes(uint8_t number) const {
    std::vector<uint8_t> opcodes;
    for (const IssuedCommand& c : Commands(number)) opcodes.push_back(c.opcode);
    return opcodes;
}

size_t FlashTest::AccessesTo(uint8_t number) const {
    const AdapterInfo& a = g_Adapters[number];
    size_t n = 0;
    for (const sim::Access& e : machine.record.entries) {
        const bool port = e.kind == sim::AccessKind::PortRead || e.kind == sim::AccessKind::PortWrite;
        const bool memory = e.kind == sim::AccessKind::MemoryRead || e.kind == sim::AccessKind::MemoryWrite;
        // The subtraction is unsigned, so an offset below the first register wraps to a huge
        // number and one comparison checks both ends: offsets 0x10 to 0x1B here, 0xC800 to 0xC80F
        // for memory.
        if (a.kind == ADAPTER_IO && port && uint16_t(e.address - a.baseAddress) - 0x10u < 0xC) ++n;
        if (a.kind == ADAPTER_MMIO && memory && e.address - a.baseAddress - 0xC800u < 0x10) ++n;
    }
    return n;
}

void FlashTest::BeginCapture() {
    // Text still buffered must go out before the redirection, or it would turn up in the capture.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
}

std::string FlashTest::EndCapture() {
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

std::string KindName(const ::testing::TestParamInfo<uint8_t>& info) { return info.param == 0 ? "Io" : "Mmio"; }
// This single instantiation serves the EachKind tests of all the files linked with it.
INSTANTIATE_TEST_SUITE_P(Kinds, EachKind, ::testing::Values(uint8_t(0), uint8_t(1)), KindName);
