// machine/machine.h on a running Linux, as root. The kernel owns the
// processor: the program reaches the PCI bus through sysfs (the shared walk
// over the functions' configuration spaces, the registers through their
// resource files), and the real-mode facilities are answered as a bare
// real-mode PC with the A20 line enabled would answer them, as on UEFI.
#include "machine/machine.h"

#include <ctime>

#include "machine/linux/access_checks.h"
#include "machine/linux/bar_access.h"
#include "machine/linux/lowest_primitives.h"
#include "machine/linux/pci_functions.h"
#include "machine/pci_walk.h"
#include "platform/phys_window.h"

void MachPciFindDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index, PciBiosRegs* out) {
    CheckMachineAccess();
    PciFoundToRegs(PciFindDevice(g_SysfsConfigSpace, vendorId, deviceId, index), out);
}

void MachPciReadConfigWord(uint16_t busDevFunc, uint16_t offset, PciBiosRegs* out) {
    CheckMachineAccess();
    LoadPciFunctions();
    PciReadConfigWord(g_SysfsConfigSpace, 0, busDevFunc, offset, out);
}

// The walk covers PCI domain 0 only: one host bridge.
void MachUseHostBridge(uint16_t) {}

uint8_t MachInB(uint16_t port) { return uint8_t(PortRead(port, 1)); }
void MachOutB(uint16_t port, uint8_t value) { PortWrite(port, 1, value); }
uint32_t MachInD(uint16_t port) { return PortRead(port, 4); }
void MachOutD(uint16_t port, uint32_t value) { PortWrite(port, 4, value); }

// The A20 test compares the dwords at linear 0 and 1 MiB. A process has no
// A20 gate and no business reading low memory: each address answers with its
// own linear address, which never wraps.
uint32_t MachReadRealD(uint16_t segment, uint16_t offset) { return uint32_t(segment) * 16 + offset; }

// The program reaches ports and registers as a real-mode program would: PE reads clear.
uint16_t MachReadMsw(void) { return 0; }

// A process cannot turn interrupts off, and needs not: each register access is one instruction.
void MachDisableInterrupts(void) {}
void MachEnableInterrupts(void) {}

// No segments: the descriptor table is prepared as on DOS and never loaded.
uint16_t MachCodeSegment(void) { return 0; }
uint16_t MachDataSegment(void) { return 0; }
uint16_t MachNearOffset(const void* p) { return uint16_t(reinterpret_cast<uintptr_t>(p)); }

// The window's dword at g_PhysBase + g_PhysOffset (the 32-bit sum).
uint32_t MachWindowReadD(void) { return BarReadD(uint32_t(g_PhysBase + g_PhysOffset)); }
void MachWindowWriteD(uint32_t value) { BarWriteD(uint32_t(g_PhysBase + g_PhysOffset), value); }

void MachGetDate(MachDate* date) {
    std::tm now{};
    long microseconds = 0;
    g_LinuxPrimitives.localTime(&now, &microseconds);
    date->year = uint16_t(now.tm_year + 1900);
    date->month = uint8_t(now.tm_mon + 1);
    date->day = uint8_t(now.tm_mday);
    date->dayOfWeek = uint8_t(now.tm_wday);
}

void MachGetTime(MachTime* time) {
    std::tm now{};
    long microseconds = 0;
    g_LinuxPrimitives.localTime(&now, &microseconds);
    time->hour = uint8_t(now.tm_hour);
    time->minute = uint8_t(now.tm_min);
    time->second = uint8_t(now.tm_sec);
    time->hundredths = uint8_t(microseconds / 10000);
}
