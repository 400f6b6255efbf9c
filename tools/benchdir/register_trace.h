// tvnbench/trace.txt: while the bench's trace is on, every run replaces it
// with one line per access to an adapter's register, written as it happens
// (no buffer in the process), so a run stopped by a signal or a kill leaves
// the trace up to its last access.
#pragma once

#include "tools/benchdir/bench_dir.h"

namespace benchdir {

// With BENCH's trace on: replaces its trace.txt and sends every register
// access of the machine there. A trace.txt that cannot be written: one line
// on stderr and exit status 2, before the run changes anything. Off: nothing.
void StartRegisterTrace(Bench& bench);

}  // namespace benchdir
