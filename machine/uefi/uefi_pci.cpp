// The PCI BIOS functions of machine.h over EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL:
// the shared walk (machine/pci_walk.h) with each root bridge a source of
// configuration space, and the source a function was found on its host
// bridge for every later access.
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
    *first = g_Uefi.rootBridges[source].firstBus;
    *last = g_Uefi.rootBridges[source].lastBus;
}

bool ReadRootBridgeDword(unsigned source, uint8_t bus, uint8_t devFunc, uint8_t offset, uint32_t* value) {
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge = g_Uefi.rootBridges[source].protocol;
    const UINT64 address = EFI_PCI_ADDRESS(bus, devFunc >> 3, devFunc & 7) | offset;
    UINT32 dword = 0xFFFFFFFF;
    if (EFI_ERROR(bridge->Pci.Read(bridge, EfiPciIoWidthUint32, address, 1, &dword))) return false;
    *value = dword;
    return true;
}

const PciConfigSpace g_RootBridges = {RootBridgeCount, RootBridgeBuses, ReadRootBridgeDword};

}  // namespace

// As many bridges as the firmware has: a buffer of a fixed size would make
// LocateHandle give none at all past it.
void FindRootBridges(void) {
    if (g_Uefi.rootBridgesFound) return;
    g_Uefi.rootBridgesFound = true;
    UINTN count = 0;
    EFI_HANDLE* handles = nullptr;
    if (EFI_ERROR(g_Uefi.boot->LocateHandleBuffer(ByProtocol, &g_RootBridgeGuid, nullptr, &count, &handles))) return;
    VOID* table = nullptr;
    if (!EFI_ERROR(g_Uefi.boot->AllocatePool(EfiLoaderData, count * sizeof(RootBridge), &table))) {
        g_Uefi.rootBridges = static_cast<RootBridge*>(table);
        for (UINTN i = 0; i < count; ++i) {
            VOID* bridge = nullptr;
            if (EFI_ERROR(g_Uefi.boot->HandleProtocol(handles[i], &g_RootBridgeGuid, &bridge)) || !bridge) continue;
            RootBridge& entry = g_Uefi.rootBridges[g_Uefi.rootBridgeCount++];
            entry.protocol = static_cast<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*>(bridge);
            ReadBusRange(entry.protocol, &entry.firstBus, &entry.lastBus);
        }
    }
    g_Uefi.boot->FreePool(handles);
}

EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* CurrentRootBridge(void) {
    FindRootBridges();
    return g_Uefi.currentBridge < g_Uefi.rootBridgeCount ? g_Uefi.rootBridges[g_Uefi.currentBridge].protocol : nullptr;
}

void MachUseHostBridge(uint16_t hostBridge) { g_Uefi.currentBridge = hostBridge; }

void MachPciFindDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index, PciBiosRegs* out) {
    PciFoundToRegs(PciFindDevice(g_RootBridges, vendorId, deviceId, index), out);
}

// Through the current bridge: the bus numbers of two segments, or of two
// bridges that report the same range, say nothing of the bridge.
void MachPciReadConfigWord(uint16_t busDevFunc, uint16_t offset, PciBiosRegs* out) {
    FindRootBridges();
    const unsigned source = g_Uefi.currentBridge < g_Uefi.rootBridgeCount ? unsigned(g_Uefi.currentBridge) : PCI_NO_SOURCE;
    PciReadConfigWord(g_RootBridges, source, busDevFunc, offset, out);
}
