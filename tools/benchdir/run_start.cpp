#include "tools/benchdir/run_start.h"

#include "tools/benchdir/lost_image.h"
#include "tools/benchdir/register_trace.h"

namespace benchdir {

bool StartRun(Bench& bench) {
    // A trace that cannot be written stops the run while bench.json still holds the last run's faults.
    StartRegisterTrace(bench);
    bench.machine.record.enabled = false;
    bench.machine.protocolFaults.clear();  // the bench keeps this run's faults, not the last one's
    bench.protocolFaultsNotKept = 0;
    bench.running = true;
    if (!SaveBench(bench)) return false;
    KeepBenchCurrent(bench);
    EndOnLostImage(bench);
    return true;
}

}  // namespace benchdir
