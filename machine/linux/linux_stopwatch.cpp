// The stopwatch of machine.h on Linux: the monotonic clock, in nanoseconds.
#include "machine/linux/lowest_primitives.h"
#include "machine/machine.h"

void MachStopwatchStart(MachStopwatch* watch) { watch->mark = g_LinuxPrimitives.monotonicNs(); }

uint8_t MachStopwatchPassed(const MachStopwatch* watch, uint32_t milliseconds) {
    return g_LinuxPrimitives.monotonicNs() - watch->mark >= uint64_t(milliseconds) * 1000000;
}
