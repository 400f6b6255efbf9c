#include "machine/pci_walk.h"

namespace {

const uint8_t PCI_ID = 0x00;
const uint8_t PCI_CLASS = 0x08;
const uint8_t PCI_HEADER = 0x0C;  // the header type in bits 16-23
const uint32_t PCI_MULTI_FUNCTION = 0x00800000;

// What a search looks for: the dword at OFFSET, masked, equal to VALUE.
struct Wanted {
    uint8_t offset;
    uint32_t mask;
    uint32_t value;
};

uint32_t ReadOrNone(const PciConfigSpace& space, unsigned source, uint8_t bus, uint8_t devFunc, uint8_t offset) {
    uint32_t value = 0xFFFFFFFF;
    if (!space.readDword(source, bus, devFunc, offset, &value)) return 0xFFFFFFFF;
    return value;
}

PciFound Find(const PciConfigSpace& space, const Wanted& wanted, uint16_t index) {
    PciFound found = {PCI_DEVICE_NOT_FOUND, 0, 0, 0};
    unsigned toSkip = index;
    const unsigned sources = space.sourceCount();
    for (unsigned source = 0; source < sources; ++source) {
        uint8_t firstBus = 0, lastBus = 0;
        space.busRange(source, &firstBus, &lastBus);
        for (unsigned bus = firstBus; bus <= lastBus; ++bus) {
            for (uint8_t device = 0; device < 32; ++device) {
                for (uint8_t function = 0; function < 8; ++function) {
                    const uint8_t devFunc = uint8_t(device << 3 | function);
                    const uint32_t id = ReadOrNone(space, source, uint8_t(bus), devFunc, PCI_ID);
                    if ((id & 0xFFFF) == 0xFFFF) {
                        if (function == 0) break;  // no device here
                        continue;
                    }
                    const uint32_t dword =
                        wanted.offset == PCI_ID ? id : ReadOrNone(space, source, uint8_t(bus), devFunc, wanted.offset);
                    if ((dword & wanted.mask) == wanted.value && toSkip-- == 0) {
                        found.status = PCI_SUCCESSFUL;
                        found.source = source;
                        found.bus = uint8_t(bus);
                        found.devFunc = devFunc;
                        return found;
                    }
                    if (function == 0 &&
                        !(ReadOrNone(space, source, uint8_t(bus), devFunc, PCI_HEADER) & PCI_MULTI_FUNCTION))
                        break;  // a single-function device
                }
            }
        }
    }
    return found;
}

}  // namespace

PciFound PciFindDevice(const PciConfigSpace& space, uint16_t vendorId, uint16_t deviceId, uint16_t index) {
    if (vendorId == 0xFFFF) return PciFound{PCI_BAD_VENDOR_ID, 0, 0, 0};
    return Find(space, Wanted{PCI_ID, 0xFFFFFFFF, uint32_t(deviceId) << 16 | vendorId}, index);
}

PciFound PciFindClass(const PciConfigSpace& space, uint32_t classCode, uint16_t index) {
    return Find(space, Wanted{PCI_CLASS, 0xFFFFFF00, (classCode & 0xFFFFFF) << 8}, index);
}

void PciReadConfigWord(const PciConfigSpace& space, unsigned source, uint16_t busDevFunc, uint16_t offset,
                       PciBiosRegs* out) {
    out->carry = 1;
    out->cx = 0xFFFF;
    out->ah = PCI_BAD_REGISTER_NUMBER;
    if ((offset & 1) || offset > 0xFE) return;
    uint32_t dword = 0xFFFFFFFF;
    if (source != PCI_NO_SOURCE && !space.readDword(source, uint8_t(busDevFunc >> 8), uint8_t(busDevFunc), uint8_t(offset & 0xFC), &dword))
        return;
    out->carry = 0;
    out->ah = PCI_SUCCESSFUL;
    out->cx = uint16_t(dword >> (offset & 2) * 8);
}

void PciFoundToRegs(const PciFound& found, PciBiosRegs* out) {
    out->carry = found.status != PCI_SUCCESSFUL;
    out->ah = found.status;
    if (found.status != PCI_SUCCESSFUL) return;
    out->bh = found.bus;
    out->bl = found.devFunc;
    out->hostBridge = uint16_t(found.source);
}
