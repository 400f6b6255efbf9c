// The text of "tvnbench show": the machine, the last run's protocol faults,
// and per adapter its location, flash state, faults and configuration block.
#pragma once

#include <string>

#include "tools/benchdir/bench_dir.h"

std::string DescribeBench(const benchdir::Bench& bench);
