// The virtual bench directory: the simulated PC that the host tvnprog runs on,
// kept between runs as bench.json (machine and adapters) and one raw flash
// image per adapter (adapter0.bin, adapter1.bin, ...). A program holds the
// directory's lock from opening the bench to its end, so one run at a time
// uses a bench.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "sim/adapter.h"
#include "sim/machine.h"
#include "tools/benchdir/bench_files.h"

namespace benchdir {

struct Bench {
    std::filesystem::path dir;
    sim::Machine machine;
    // bench.json keeps the texts of the first MAX_KEPT_PROTOCOL_FAULTS protocol faults of a run
    // and counts the rest here.
    std::size_t protocolFaultsNotKept = 0;
    bool trace = false;  // each run writes every register access into trace.txt
    bool running = false;  // a program runs on the bench (StartRun)
    // With timing on, the virtual time the last run took, in microseconds; a
    // run that is going on saves its own time so far.
    std::optional<uint64_t> lastRunElapsedUs;
    BenchLock lock;
};

constexpr std::size_t MAX_KEPT_PROTOCOL_FAULTS = 100;

// Adapters a bench may hold, twice what the program's adapter table takes: each
// has a flash of 256 KiB in memory.
constexpr std::size_t MAX_ADAPTERS = 16;

// The A20 test compares 8 bytes at linear 0 with 8 at linear 1 MiB; bench.json keeps both groups.
constexpr uint32_t HIGH_MEMORY = 0x100000;
constexpr std::size_t A20_TEST_BYTES = 8;
// The bits of the flash status register that survive a power cycle: protection (2, 3, 7) and
// bit 4. The busy bit and the write-enable latch start cleared.
constexpr uint8_t LASTING_STATUS_BITS = sim::FlashPart::WRITABLE_STATUS;

// How a program uses the flash images.
enum class FlashImages {
    Copied,  // read into the process; what the program changes in a flash is not kept
    Live,    // each image is its part's storage: every change is in the file at once
};

// Opens DIR (normally "tvnbench" in the current directory) and takes its lock;
// creates the default bench when DIR is absent (notice on stderr). A bad file:
// prints one line naming the file and the field to stderr and exits with
// status 2, the bench unchanged. The last run's protocol faults are loaded
// into machine.protocolFaults.
std::unique_ptr<Bench> OpenBench(const std::filesystem::path& dir, FlashImages images = FlashImages::Copied);

// Writes bench.json: the status registers, the A20 line, the faults, and the
// protocol faults of this run (machine.protocolFaults). When it cannot be
// written: a line on stderr, false, and bench.json as it was.
bool SaveBench(const Bench& bench);

// From now on, saves bench.json after every access of the simulated PC that
// changed what it keeps, so that however the program ends (a kill, a crash)
// the bench holds the state of a moment of the run.
void KeepBenchCurrent(Bench& bench);

// The protocol faults the last saved run left: the kept texts and those not kept.
std::size_t ProtocolFaultCount(const Bench& bench);

// Adapter INDEX's flash image.
std::filesystem::path ImagePath(const std::filesystem::path& dir, std::size_t index);

// Writes a fresh bench with these adapters, flash erased, over whatever DIR held.
// Exits with status 2 when that fails.
void InitBench(const std::filesystem::path& dir, const std::vector<sim::AdapterSpec>& adapters);

// Adapter 0: I/O kind 1E5A/4100 with an AT25F2048; adapter 1: memory kind 1E5A/4120 with a PM25LD020C.
std::vector<sim::AdapterSpec> DefaultAdapters();

// Prints "tvnbench: LINE" on stderr and exits with status 2.
[[noreturn]] void ExitBadBench(const std::string& line);

}  // namespace benchdir
