// The PCI BIOS functions of machine.h over EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL:
// the shared walk (machine/pci_walk.h) with each root bridge a source of
// configuration space.
#include "machine/uefi/uefi_pci.h"

#include "machine/machine.h"
#include "machine/pci_walk.h"

namespace {

EFI_GUID g_RootBridgeGuid = EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_GUID;

// An ACPI QWORD address space descriptor, as Configuration() lists them.
struct __attribute__((packed)) AddressSpace {
    UINT8 tag;  // 0x8A; 0x79 ends the list
    UINT16 length;
    UINT8 resourceType;  // 2: bus numbers
    UINT8 generalFlags;
    UINT8 typeFlags;
    UINT64 granularity;
    UINT64 rangeMin;
    UINT64 rangeMax;
    UINT64 translation;
    UINT64 rangeLength;
};
const UINT8 QWORD_ADDRESS_SPACE = 0x8A;
const UINT8 BUS_NUMBERS = 2;

// The buses a bridge decodes; all 256 when it does not say.
void ReadBusRange(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge, UINT8* first, UINT8* last) {
    *first = 0;
    *last = 255;
    VOID* resources = nullptr;
    if (EFI_ERROR(bridge->Configuration(bridge, &resources)) || !resources) return;
    for (const AddressSpace* d = static_cast<const AddressSpace*>(resources); d->tag == QWORD_ADDRESS_SPACE; ++d) {
        if (d->resourceType != BUS_NUMBERS || d->rangeMin > d->rangeMax || d->rangeMax > 255) continue;
        *first = UINT8(d->rangeMin);
        *last = UINT8(d->rangeMax);
        return;
    }
}

unsigned RootBridgeCount(void) {
    FindRootBridges();
    return unsigned(g_Uefi.rootBridgeCount);
}

void RootBridgeBuses(unsigned source, uint8_t* first, uint8_t* last) {
    *first = g_Uefi.firstBus[source];
    *last = g_Uefi.lastBus[source];
}

bool ReadRootBridgeDword(unsigned source, uint8_t bus, uint8_t devFunc, uint8_t offset, uint32_t* value) {
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge = g_Uefi.rootBridges[source];
    const UINT64 address = EFI_PCI_ADDRESS(bus, devFunc >> 3, devFunc & 7) | offset;
    UINT32 dword = 0xFFFFFFFF;
    if (EFI_ERROR(bridge->Pci.Read(bridge, EfiPciIoWidthUint32, address, 1, &dword))) return false;
    *value = dword;
    return true;
}

const PciConfigSpace g_RootBridges = {RootBridgeCount, RootBridgeBuses, ReadRootBridgeDword};

}  // namespace

void FindRootBridges(void) {
    if (g_Uefi.rootBridgesFound) return;
    g_Uefi.rootBridgesFound = true;
    EFI_HANDLE handles[MAX_ROOT_BRIDGES];
    UINTN size = sizeof handles;
    if (EFI_ERROR(g_Uefi.boot->LocateHandle(ByProtocol, &g_RootBridgeGuid, nullptr, &size, handles))) return;
    for (UINTN i = 0; i < size / sizeof(EFI_HANDLE); ++i) {
        VOID* bridge = nullptr;
        if (EFI_ERROR(g_Uefi.boot->HandleProtocol(handles[i], &g_RootBridgeGuid, &bridge)) || !bridge) continue;
        const UINTN n = g_Uefi.rootBridgeCount++;
        g_Uefi.rootBridges[n] = static_cast<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*>(bridge);
        ReadBusRange(g_Uefi.rootBridges[n], &g_Uefi.firstBus[n], &g_Uefi.lastBus[n]);
    }
}

EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* RootBridgeOfBus(uint8_t bus) {
    const unsigned source = PciSourceOfBus(g_RootBridges, bus);
    return source == PCI_NO_SOURCE ? nullptr : g_Uefi.rootBridges[source];
}

void MachPciFindDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index, PciBiosRegs* out) {
    PciFoundToRegs(PciFindDevice(g_RootBridges, vendorId, deviceId, index), out);
}

void MachPciReadConfigWord(uint16_t busDevFunc, uint16_t offset, PciBiosRegs* out) {
    PciReadConfigWord(g_RootBridges, PciSourceOfBus(g_RootBridges, uint8_t(busDevFunc >> 8)), busDevFunc, offset, out);
}
