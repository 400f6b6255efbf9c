// What the host tvnprog and tvnpc do with the bench before the program runs.
#pragma once

#include "tools/benchdir/bench_dir.h"

namespace benchdir {

// Prepares BENCH for one run: the register trace started (a trace that
// cannot be written ends the process before bench.json changes), no access
// record (nobody reads it, and a whole-flash write fills it fast), the last
// run's protocol faults dropped, bench.json saved, then kept current after
// every access (KeepBenchCurrent), and an image cut short by another program
// ending the run with one line (EndOnLostImage). False, with a line on
// stderr, when bench.json cannot be written: the run must stop before it
// changes anything.
bool StartRun(Bench& bench);

}  // namespace benchdir
