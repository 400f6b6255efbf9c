// machine/machine.h over the simulated PC. Every primitive is one access of
// the sim::Machine, so the access record shows exactly what the system code did.
#include "machine/bench/bench_machine.h"

#include <cstdio>
#include <cstdlib>

#include "machine/machine.h"
#include "machine/bench/host_window.h"

namespace {
// Borrowed from whoever attached it: nothing here deletes it, so the machine must outlive the
// calls made through it.
sim::Machine* g_machine = nullptr;
}

void BenchAttach(sim::Machine* machine) { g_machine = machine; }

// Aborting with a message replaces the null dereference that a call made before BenchAttach would
// otherwise cause.
sim::Machine& BenchMachine() {
    if (!g_machine) {
        std::fprintf(stderr, "tvnprog: no simulated PC attached\n");
        std::abort();
    }
    return *g_machine;
}

static void Copy(const sim::PciResult& r, PciBiosRegs* out) {
    out->carry = r.carry;
    out->ah = r.ah;
    out->bh = r.bh;
    out->bl = r.bl;
    out->cx = r.cx;
    out->hostBridge = 0;
}

void MachPciFindDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index, PciBiosRegs* out) {
    Copy(BenchMachine().pciFindDevice(vendorId, deviceId, index), out);
}

void MachPciReadConfigWord(uint16_t busDevFunc, uint16_t offset, PciBiosRegs* out) {
    Copy(BenchMachine().pciReadConfigWord(busDevFunc, offset), out);
}

// The simulated PC has one host bridge.
void MachUseHostBridge(uint16_t) {}

uint8_t MachInB(uint16_t port) { return uint8_t(BenchMachine().portRead(port, 1)); }
void MachOutB(uint16_t port, uint8_t value) { BenchMachine().portWrite(port, 1, value); }
uint32_t MachInD(uint16_t port) { return BenchMachine().portRead(port, 4); }
void MachOutD(uint16_t port, uint32_t value) { BenchMachine().portWrite(port, 4, value); }

// A real-mode address is segment * 16 + offset: 0x0040:0x0050 reads 0x450. The sum is not wrapped
// at 1 MiB, so 0xFFFF:0xFFFF becomes 0x10FFEF.
uint32_t MachReadRealD(uint16_t segment, uint16_t offset) {
    return BenchMachine().memoryRead(uint32_t(segment) * 16 + offset, 4);
}

uint16_t MachReadMsw(void) { return BenchMachine().readMsw(); }
// The flag is a plain on/off state without nesting: one enable undoes any number of disables.
void MachDisableInterrupts(void) { BenchMachine().interruptsEnabled = false; }
void MachEnableInterrupts(void) { BenchMachine().interruptsEnabled = true; }
uint16_t MachCodeSegment(void) { return BENCH_PROGRAM_SEGMENT; }
uint16_t MachDataSegment(void) { return BENCH_PROGRAM_SEGMENT; }
// Keeps the low 16 bits of a host pointer. The result cannot be dereferenced, but one object gives
// one offset, which is enough to compare descriptor table bases.
uint16_t MachNearOffset(const void* p) { return uint16_t(reinterpret_cast<uintptr_t>(p)); }

uint32_t MachWindowReadD(void) { return HostWindowAccess(BenchMachine(), false, 0); }
void MachWindowWriteD(uint32_t value) { HostWindowAccess(BenchMachine(), true, value); }

// A single clock reading fills all fields, so the date cannot mix two days around midnight.
void MachGetDate(MachDate* date) {
    sim::Clock c = BenchMachine().clock.now();
    date->year = c.year;
    date->month = c.month;
    date->day = c.day;
    date->dayOfWeek = c.dayOfWeek;
}

void MachGetTime(MachTime* time) {
    sim::Clock c = BenchMachine().clock.now();
    time->hour = c.hour;
    time->minute = c.minute;
    time->second = c.second;
    time->hundredths = c.hundredths;
}
