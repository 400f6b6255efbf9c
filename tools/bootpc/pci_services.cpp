// The loader's PCI BIOS in front of the firmware's: with a run's adapter set,
// find device (B102h) and read configuration word (B109h) answer for it; every
// other call, and every other device, is the firmware's.
#include "tools/bootpc/int_regs.h"
#include "tools/bootpc/run.h"

namespace {

const uint8_t PCI_SUCCESSFUL = 0x00;
const uint8_t PCI_DEVICE_NOT_FOUND = 0x86;

uint16_t ConfigWord(const BootAdapter& adapter, uint16_t offset) {
    switch (offset) {
    case 0x00: return adapter.vendorId;
    case 0x02: return adapter.deviceId;
    case 0x18: return uint16_t(adapter.bar);
    case 0x1A: return uint16_t(adapter.bar >> 16);
    default: return 0;
    }
}

void Answer(uint8_t status) {
    SetAh(status);
    g_IntRegs.carry = status != PCI_SUCCESSFUL;
}

}  // namespace

extern "C" uint32_t HandlePciCall(void) {
    const BootAdapter& adapter = g_Run.run.adapter;
    const uint16_t busDevFunc = uint16_t(adapter.bus << 8 | adapter.devFunc);
    if (adapter.vendorId == 0) return 0;
    if (RegAl() == 0x02 && RegDx() == adapter.vendorId && RegCx() == adapter.deviceId) {
        if (RegSi() != 0) {
            Answer(PCI_DEVICE_NOT_FOUND);
            return 1;
        }
        SetBx(busDevFunc);
        Answer(PCI_SUCCESSFUL);
        return 1;
    }
    if (RegAl() == 0x09 && RegBx() == busDevFunc) {
        SetCx(ConfigWord(adapter, RegDi()));
        Answer(PCI_SUCCESSFUL);
        return 1;
    }
    return 0;
}
