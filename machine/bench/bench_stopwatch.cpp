// The stopwatch of machine.h on the simulated PC's virtual clock.
#include "machine/bench/bench_machine.h"
#include "machine/machine.h"

void MachStopwatchStart(MachStopwatch* watch) { watch->mark = BenchMachine().time.now(); }

uint8_t MachStopwatchPassed(const MachStopwatch* watch, uint32_t milliseconds) {
    return BenchMachine().time.now() - watch->mark >= uint64_t(milliseconds) * 1000000;
}
