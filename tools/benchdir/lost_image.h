// A flash image is the part's storage, mapped into the run: when another
// program cuts it short (cp over it, a truncate), the next access beyond its
// new end would kill the run with SIGBUS. The run ends instead with one line
// on stderr and status 2, like a bench that cannot be read.
#pragma once

#include "tools/benchdir/bench_dir.h"

namespace benchdir {

// From now on an access to a flash image of BENCH that lost its bytes ends
// the process so; any other SIGBUS ends it as the signal does.
void EndOnLostImage(const Bench& bench);

}  // namespace benchdir
