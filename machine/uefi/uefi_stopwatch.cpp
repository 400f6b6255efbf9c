// The stopwatch of machine.h on the processor's time-stamp counter, whose rate
// is measured once against the boot services' Stall (which waits at least the
// time asked; GetTime counts whole seconds on many firmwares). A Stall that
// waits longer than asked makes the rate seem higher and the waits longer,
// never shorter.
#include "machine/machine.h"
#include "machine/uefi/uefi_services.h"

namespace {

const UINTN CALIBRATION_US = 10000;
uint64_t g_countsPerMs = 0;

uint64_t TimeStamp() { return __builtin_ia32_rdtsc(); }

uint64_t CountsPerMs() {
    if (g_countsPerMs == 0) {
        const uint64_t before = TimeStamp();
        g_Uefi.boot->Stall(CALIBRATION_US);
        const uint64_t rate = (TimeStamp() - before) / (CALIBRATION_US / 1000);
        g_countsPerMs = rate ? rate : 1;
    }
    return g_countsPerMs;
}

}  // namespace

void MachStopwatchStart(MachStopwatch* watch) {
    CountsPerMs();  // the first wait measures the rate before it marks its start
    watch->mark = TimeStamp();
}

uint8_t MachStopwatchPassed(const MachStopwatch* watch, uint32_t milliseconds) {
    return TimeStamp() - watch->mark >= uint64_t(milliseconds) * CountsPerMs();
}
