// The virtual bench directory: the simulated PC that the host tvnprog runs on,
// kept between runs as bench.json (machine and adapters) and one raw flash
// image per adapter (adapter0.bin, adapter1.bin, ...).
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "sim/adapter.h"
#include "sim/machine.h"

namespace benchdir {

struct Bench {
    std::filesystem::path dir;
    sim::Machine machine;
};

// Opens DIR (normally "tvnbench" in the current directory); creates the default bench when DIR is
// absent (notice on stderr). A bad file: prints one line naming the file and the field to stderr
// and exits with status 2. The last run's protocol faults are loaded into machine.protocolFaults.
std::unique_ptr<Bench> OpenBench(const std::filesystem::path& dir);

// Writes what survives a power cycle: flash images, status registers, the A20 line, faults, and
// the protocol faults of this run (machine.protocolFaults).
void SaveBench(const Bench& bench);

// Writes a fresh bench with these adapters, flash erased, over whatever DIR held.
void InitBench(const std::filesystem::path& dir, const std::vector<sim::AdapterSpec>& adapters);

// Adapter 0: I/O kind 1E5A/4100 with an AT25F2048; adapter 1: memory kind 1E5A/4120 with a PM25LD020C.
std::vector<sim::AdapterSpec> DefaultAdapters();

}  // namespace benchdir
