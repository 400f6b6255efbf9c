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

const uint32_t RETRY_WAIT_MS = 55;  // one tick of the PC's clock

// INT 15h AH=86h: the BIOS waits CX:DX microseconds, interrupts on. Carry set
// when it cannot (a BIOS without the function, or a wait of its already running).
uint8_t BiosWait(uint32_t microseconds) {
    uint16_t ax = 0x8600;
    uint8_t carry;
    asm volatile("int $0x15\n\t"
                 "setc %[carry]"
                 : "+a"(ax), [carry] "=m"(carry)
                 : "c"(uint16_t(microseconds >> 16)), "d"(uint16_t(microseconds))
                 : "cc", "memory");
    return !carry;
}

}  // namespace

SysHandle SysOpenExclusive(const char* name, uint8_t* inUse) {
    DosRegs regs = {OPEN_UPDATE_DENY_ALL, 0, 0, DosOffset(name)};
    if (!DosCall(&regs)) return regs.ax;
    *inUse = regs.ax == SHARING_VIOLATION || regs.ax == LOCK_VIOLATION;
    return -1;
}

// The BIOS's own wait where it has one, else the tick count: time, not a
// count of clock reads, which a fast PC gets through within one tick.
void WaitBeforeRetry(void) {
    if (BiosWait(RETRY_WAIT_MS * 1000)) return;
    MachStopwatch watch;
    MachStopwatchStart(&watch);
    while (!MachStopwatchPassed(&watch, RETRY_WAIT_MS)) {
    }
}
