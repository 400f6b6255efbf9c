// The PCI BIOS functions of machine.h over EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL,
// with the BIOS's answers: carry clear and AH 0 on success; carry set with
// AH 0x86 (device not found) when the index-th matching function does not
// exist, 0x83 for the vendor ID FFFFh and 0x87 for an odd register number.
#include "machine/uefi/uefi_pci.h"

#include "machine/machine.h"

namespace {

const uint8_t PCI_SUCCESSFUL = 0x00;
const uint8_t PCI_BAD_VENDOR_ID = 0x83;
const uint8_t PCI_DEVICE_NOT_FOUND = 0x86;
const uint8_t PCI_BAD_REGISTER_NUMBER = 0x87;

const uint16_t PCI_HEADER_TYPE = 0x0E;  // the word at 0x0E holds the header type in its low byte
const uint16_t PCI_MULTI_FUNCTION = 0x0080;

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

bool ReadWord(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge, uint8_t bus, uint8_t devFunc, uint16_t offset, uint16_t* value) {
    const UINT64 address = EFI_PCI_ADDRESS(bus, devFunc >> 3, devFunc & 7) | offset;
    UINT16 word = 0xFFFF;
    if (EFI_ERROR(bridge->Pci.Read(bridge, EfiPciIoWidthUint16, address, 1, &word))) return false;
    *value = word;
    return true;
}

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
    FindRootBridges();
    for (UINTN i = 0; i < g_Uefi.rootBridgeCount; ++i)
        if (bus >= g_Uefi.firstBus[i] && bus <= g_Uefi.lastBus[i]) return g_Uefi.rootBridges[i];
    return nullptr;
}

void MachPciFindDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index, PciBiosRegs* out) {
    out->carry = 1;
    out->ah = PCI_DEVICE_NOT_FOUND;
    if (vendorId == 0xFFFF) {
        out->ah = PCI_BAD_VENDOR_ID;
        return;
    }
    FindRootBridges();
    unsigned toSkip = index;
    for (UINTN b = 0; b < g_Uefi.rootBridgeCount; ++b) {
        EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge = g_Uefi.rootBridges[b];
        for (unsigned bus = g_Uefi.firstBus[b]; bus <= g_Uefi.lastBus[b]; ++bus) {
            for (uint8_t device = 0; device < 32; ++device) {
                for (uint8_t function = 0; function < 8; ++function) {
                    const uint8_t devFunc = uint8_t(device << 3 | function);
                    uint16_t vendor;
                    if (!ReadWord(bridge, uint8_t(bus), devFunc, 0, &vendor) || vendor == 0xFFFF) {
                        if (function == 0) break;  // no device here
                        continue;
                    }
                    uint16_t id;
                    if (vendor == vendorId && ReadWord(bridge, uint8_t(bus), devFunc, 2, &id) && id == deviceId &&
                        toSkip-- == 0) {
                        out->carry = 0;
                        out->ah = PCI_SUCCESSFUL;
                        out->bh = uint8_t(bus);
                        out->bl = devFunc;
                        return;
                    }
                    uint16_t header;
                    if (function == 0 && ReadWord(bridge, uint8_t(bus), devFunc, PCI_HEADER_TYPE, &header) &&
                        !(header & PCI_MULTI_FUNCTION))
                        break;  // a single-function device
                }
            }
        }
    }
}

void MachPciReadConfigWord(uint16_t busDevFunc, uint16_t offset, PciBiosRegs* out) {
    out->carry = 1;
    out->cx = 0xFFFF;
    out->ah = PCI_BAD_REGISTER_NUMBER;
    if ((offset & 1) || offset > 0xFE) return;
    const uint8_t bus = uint8_t(busDevFunc >> 8);
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge = RootBridgeOfBus(bus);
    uint16_t word = 0xFFFF;  // a bus that no bridge decodes reads as nothing there
    if (bridge && !ReadWord(bridge, bus, uint8_t(busDevFunc), offset, &word)) return;
    out->carry = 0;
    out->ah = PCI_SUCCESSFUL;
    out->cx = word;
}
