// Exclusive opens on DOS: INT 21h 3Dh with the share mode "deny read/write",
// which SHARE and network redirectors enforce between the stations of a line.
#include "machine/dos/dos_calls.h"
#include "machine/exclusive_file.h"
#include "machine/machine.h"
#include "machine/runtime/system_calls.h"

namespace {

const uint16_t OPEN_UPDATE_DENY_ALL = 0x3D12;  // access read/write (2), sharing deny read/write (1 << 4)
const uint16_t SHARING_VIOLATION = 32;
const uint16_t LOCK_VIOLATION = 33;  // what some redirectors answer instead

const uint32_t HUNDREDTHS_PER_DAY = 24UL * 60 * 60 * 100;
const uint32_t TICK_HUNDREDTHS = 5;  // the DOS clock moves in ticks of 5 or 6 hundredths
// A clock that stands still (or one that is only read, never set going)
// cannot hold the program: the wait ends after this many reads anyway.
const uint32_t WAIT_READS = 10000;

uint32_t HundredthsOfDay() {
    MachTime t;
    MachGetTime(&t);
    return ((uint32_t(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

}  // namespace

SysHandle SysOpenExclusive(const char* name, uint8_t* inUse) {
    DosRegs regs = {OPEN_UPDATE_DENY_ALL, 0, 0, DosOffset(name)};
    if (!DosCall(&regs)) return regs.ax;
    *inUse = regs.ax == SHARING_VIOLATION || regs.ax == LOCK_VIOLATION;
    return -1;
}

void WaitBeforeRetry(void) {
    const uint32_t start = HundredthsOfDay();
    for (uint32_t reads = 0; reads < WAIT_READS; ++reads) {
        const uint32_t now = HundredthsOfDay();
        const uint32_t passed = now >= start ? now - start : now + HUNDREDTHS_PER_DAY - start;  // past midnight
        if (passed >= TICK_HUNDREDTHS) return;
    }
}
