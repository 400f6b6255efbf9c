#include "tools/benchdir/run_start.h"

#include "tools/benchdir/register_trace.h"

namespace benchdir {

bool StartRun(Bench& bench) {
    bench.machine.record.enabled = false;
    bench.machine.protocolFaults.clear();  // the bench keeps this run's faults, not the last one's
    bench.protocolFaultsNotKept = 0;
    if (!SaveBench(bench)) return false;
    KeepBenchCurrent(bench);
    StartRegisterTrace(bench);
    return true;
}

}  // namespace benchdir
