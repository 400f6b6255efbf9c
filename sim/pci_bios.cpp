#include "sim/pci_bios.h"

namespace sim {

PciResult PciBios::findDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index) const {
    PciResult result;
    if (!present) {
        // No PCI BIOS behind INT 1Ah: the call comes back with carry set and AH untouched.
        result.ah = 0xB1;
        return result;
    }
    if (vendorId == 0xFFFF) {
        result.ah = 0x83;  // BAD_VENDOR_ID
        return result;
    }
    unsigned seen = 0;
    for (const PciFunction& f : functions) {
        if (f.vendorId() != vendorId || f.deviceId() != deviceId) continue;
        if (seen++ == index) {
            result.carry = false;
            result.ah = 0;
            result.bh = f.bus;
            result.bl = f.devFunc;
            return result;
        }
    }
    result.ah = DEVICE_NOT_FOUND;
    return result;
}

PciResult PciBios::readConfigWord(uint16_t busDevFunc, uint16_t offset) const {
    PciResult result;
    if (!present) {
        result.ah = 0xB1;
        return result;
    }
    if (offset & 1 || offset > 0xFE) {
        result.ah = BAD_REGISTER_NUMBER;
        return result;
    }
    for (const PciFunction& f : functions) {
        if (f.busDevFunc() != busDevFunc) continue;
        result.carry = false;
        result.cx = f.config[offset / 2];
        return result;
    }
    // No function at that location: the bus reads all ones.
    result.carry = false;
    result.cx = 0xFFFF;
    return result;
}

}  // namespace sim
