// The least controller work the command order allows on a part that is
// always ready and never protected, per adapter kind, and a simulated PC with
// one adapter of a kind, selected and identified, for the benchmarks.
//
// Per 4-byte program: a write enable, the latch poll (one status read), the
// protection test (one status read), the program and the busy poll (one
// status read). Per sector erase the same with the erase in place of the
// program. Per 4-byte read one read command.
#pragma once

#include <cstdint>

#include "machine/bench/bench_machine.h"
#include "platform/adapters.h"
#include "platform/phys_window.h"
#include "sim/adapter.h"

// Register accesses of one controller command with a controller that
// completes at once: the start sequence, one completion read, and the data
// and address registers the command needs.
struct KindCosts {
    const char* name;
    sim::ControllerKind kind;
    uint32_t bar;
    uint64_t start;            // I/O: arm, command word, go, one control read; memory: go, one control read
    bool addressIsARegister;   // memory kind: the address goes to its own register
};

inline constexpr KindCosts kKinds[] = {
    {"I/O", sim::ControllerKind::Io, 0x0000E001, 4, false},
    {"memory", sim::ControllerKind::Mmio, 0xFE100000, 2, true},
};

struct Command {
    bool sends, receives, hasAddress;
};
inline constexpr Command WREN{false, false, false}, RDSR{false, true, false}, PP{true, false, true},
    SE{false, false, true}, READ{false, true, true};

inline uint64_t Accesses(const KindCosts& k, const Command& c) {
    return k.start + 1 + c.sends + c.receives + (c.hasAddress && k.addressIsARegister);
}

// Commands and register accesses, added up.
struct Work {
    uint64_t commands = 0, accesses = 0;
    Work operator*(uint64_t times) const { return {commands * times, accesses * times}; }
    Work operator+(const Work& other) const { return {commands + other.commands, accesses + other.accesses}; }
};

// A write or erase step: write enable, latch poll, protection test, the command, busy poll.
inline Work WriteCycle(const KindCosts& k, const Command& c) {
    return {5, Accesses(k, WREN) + 3 * Accesses(k, RDSR) + Accesses(k, c)};
}
inline Work ProgramUnit(const KindCosts& k) { return WriteCycle(k, PP); }
inline Work SectorErase(const KindCosts& k) { return WriteCycle(k, SE); }
inline Work ReadUnit(const KindCosts& k) { return {1, Accesses(k, READ)}; }

// Puts one adapter of the kind into the machine, attaches the machine, scans,
// selects and identifies the adapter, and turns the access record off (the
// adapter's counters count instead).
inline sim::Adapter& AttachOneAdapter(sim::Machine& machine, const KindCosts& k) {
    machine.a20.portA = true;
    sim::AdapterSpec adapterSpec;
    adapterSpec.kind = k.kind;
    adapterSpec.deviceId = k.kind == sim::ControllerKind::Io ? 0x4100 : 0x4120;
    adapterSpec.bar = k.bar;
    sim::Adapter& adapter = sim::AddAdapter(machine, adapterSpec);
    BenchAttach(&machine);
    PrepareGdt();
    g_AdapterCount = 0;
    ScanAdapters();
    SelectAdapter(0);
    g_CurAdapter->ops.SPI_Identify();
    machine.record.enabled = false;
    adapter.resetCounters();
    return adapter;
}
