// A simulated PC with one I/O-kind and one memory-kind adapter, scanned into
// the adapter table, and helpers that read the controller commands back out
// of the access record.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/adapters.h"
#include "sim/adapter.h"
#include "sim/machine.h"

constexpr uint32_t IO_BAR = 0x0000E001;    // I/O space indicator set; port base 0xE000
constexpr uint32_t MMIO_BAR = 0xFE100000;  // bit 20 set: reachable only with A20 enabled

// One controller command as the software issued it.
struct IssuedCommand {
    uint8_t opcode;
    uint32_t word;     // as written to the command (I/O) or control (memory) register
    uint32_t txData;   // the data register's contents at the start
    uint32_t address;  // memory kind: the address register's contents at the start
};

class FlashTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes adapter `number` of the table the selected one and, unless told
    // not to, identifies its part; then clears the access record and the
    // adapter's counters.
    void Select(uint8_t number, bool identify = true);
    sim::Adapter& Sim(uint8_t number) { return *machine.adapters[number]; }
    sim::Adapter& Cur() { return Sim(g_CurAdapterIndex); }
    FlashOps& Ops() { return g_CurAdapter->ops; }

    // The commands started on one adapter, in order, from the access record.
    std::vector<IssuedCommand> Commands(uint8_t number) const;
    std::vector<uint8_t> Opcodes(uint8_t number) const;
    // The record's entries that reach one adapter's registers.
    size_t AccessesTo(uint8_t number) const;

    void BeginCapture();
    std::string EndCapture();

    sim::Machine machine;
};

// Runs the test body once for each adapter kind: adapter 0 is I/O, 1 memory.
class EachKind : public FlashTest, public ::testing::WithParamInterface<uint8_t> {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        Select(GetParam());
    }
};

std::string KindName(const ::testing::TestParamInfo<uint8_t>& info);
