// The stopwatch of machine.h on the simulated PC's virtual clock. With timing
// off the bench models no time, and every floor has passed at once: the
// counts of reads alone decide, as on a machine as slow as the counts assume.
#include "machine/bench/bench_machine.h"
#include "machine/machine.h"

void MachStopwatchStart(MachStopwatch* watch) { watch->mark = BenchMachine().time.now(); }

uint8_t MachStopwatchPassed(const MachStopwatch* watch, uint32_t milliseconds) {
    const sim::Timekeeper& time = BenchMachine().time;
    return time.timing() == sim::Timing::Off || time.now() - watch->mark >= uint64_t(milliseconds) * 1000000;
}
