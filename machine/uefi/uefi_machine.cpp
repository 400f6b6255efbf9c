// machine/machine.h under the UEFI Shell. The firmware has put the processor
// in long mode with physical memory mapped one to one, and the program may
// reach ports and memory itself: the real-mode facilities are answered as a
// bare real-mode PC with the A20 line enabled would answer them, and the
// hardware is reached through the Io and Mem accesses of the root bridge the
// adapter in use lies behind.
#include "machine/machine.h"

#include "machine/uefi/uefi_pci.h"
#include "machine/uefi/uefi_services.h"
#include "platform/phys_window.h"

namespace {

// Ports and memory go through the root bridge of the adapter in use: EDK2's
// root bridge driver refuses addresses outside a bridge's own apertures.
EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* HostBridge(void) { return CurrentRootBridge(); }

UINT64 ReadIo(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width, UINT64 port, UINT64 none) {
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge = HostBridge();
    UINT64 value = 0;
    if (!bridge || EFI_ERROR(bridge->Io.Read(bridge, width, port, 1, &value))) return none;
    return value;
}

void WriteIo(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width, UINT64 port, UINT64 value) {
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge = HostBridge();
    if (bridge) bridge->Io.Write(bridge, width, port, 1, &value);
}

EFI_TPL g_InterruptsOffTpl = TPL_APPLICATION;

}  // namespace

uint8_t MachInB(uint16_t port) { return uint8_t(ReadIo(EfiPciIoWidthUint8, port, 0xFF)); }
void MachOutB(uint16_t port, uint8_t value) { WriteIo(EfiPciIoWidthUint8, port, value); }
uint32_t MachInD(uint16_t port) { return uint32_t(ReadIo(EfiPciIoWidthUint32, port, 0xFFFFFFFF)); }
void MachOutD(uint16_t port, uint32_t value) { WriteIo(EfiPciIoWidthUint32, port, value); }

// The A20 test compares the dwords at linear 0 and 1 MiB. There is no A20
// gate behind long mode and firmware may guard page 0, so nothing is read:
// each address answers with its own linear address, which never wraps.
uint32_t MachReadRealD(uint16_t segment, uint16_t offset) { return uint32_t(segment) * 16 + offset; }

// The program reaches ports and physical memory itself, as on a bare
// real-mode PC: PE reads clear.
uint16_t MachReadMsw(void) { return 0; }

// The firmware's way of keeping its timer callbacks out.
void MachDisableInterrupts(void) { g_InterruptsOffTpl = g_Uefi.boot->RaiseTPL(TPL_HIGH_LEVEL); }
void MachEnableInterrupts(void) { g_Uefi.boot->RestoreTPL(g_InterruptsOffTpl); }

// No segments: the descriptor table is prepared as on DOS and never loaded.
uint16_t MachCodeSegment(void) { return 0; }
uint16_t MachDataSegment(void) { return 0; }
uint16_t MachNearOffset(const void* p) { return uint16_t(reinterpret_cast<UINTN>(p)); }

// The window's dword at g_PhysBase + g_PhysOffset (the 32-bit sum), read
// or written directly: physical memory is mapped one to one.
uint32_t MachWindowReadD(void) {
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge = HostBridge();
    UINT32 value = 0xFFFFFFFF;
    if (bridge) bridge->Mem.Read(bridge, EfiPciIoWidthUint32, uint32_t(g_PhysBase + g_PhysOffset), 1, &value);
    return value;
}

void MachWindowWriteD(uint32_t value) {
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge = HostBridge();
    UINT32 dword = value;
    if (bridge) bridge->Mem.Write(bridge, EfiPciIoWidthUint32, uint32_t(g_PhysBase + g_PhysOffset), 1, &dword);
}
