// The stopwatch of machine.h on the BIOS timer tick count (0040:006Ch), which
// the timer interrupt moves on every 65536 / 1193182 s (54.9 ms) and sets back
// to 0 at midnight. Read from the BIOS data area, not through INT 1Ah, whose
// function 00h would take the midnight flag away from DOS's date.
#include "machine/machine.h"

namespace {

const uint32_t TICKS_PER_DAY = 0x1800B0;
const uint32_t MS_PER_TICK_FLOOR = 54;  // a tick is 54.9 ms: counting 54 per tick never runs short

uint32_t TickCount() { return MachReadRealD(0x0040, 0x006C); }

}  // namespace

void MachStopwatchStart(MachStopwatch* watch) { watch->mark = TickCount(); }

uint8_t MachStopwatchPassed(const MachStopwatch* watch, uint32_t milliseconds) {
    const uint32_t start = uint32_t(watch->mark);
    const uint32_t now = TickCount();
    const uint32_t ticks = now >= start ? now - start : now + TICKS_PER_DAY - start;  // past midnight
    // The mark may have been taken just before the count moved on, so the
    // first tick counts for nothing.
    return ticks >= (milliseconds + MS_PER_TICK_FLOOR - 1) / MS_PER_TICK_FLOOR + 1;
}
