// The host tvnprog: the system's program on the simulated PC of the virtual
// bench in ./tvnbench. The bench is saved however the run ends: on return from
// main, when an operation ends the process itself with exit(), and when a
// signal (Ctrl-C, a kill, a closed terminal) ends it, as a real machine keeps
// whatever the flash holds when the program is stopped.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/options.h"
#include "machine/bench/bench_machine.h"
#include "tools/benchdir/bench_dir.h"

namespace {

benchdir::Bench* g_bench = nullptr;

void SaveBenchAtExit() { benchdir::SaveBench(*g_bench); }

// Saving is not async-signal-safe; the run is ending anyway, and the simulated
// machine's state is consistent between any two of its accesses, which is where
// the system code spends its time.
void SaveBenchOnSignal(int signal) {
    std::signal(signal, SIG_DFL);
    benchdir::SaveBench(*g_bench);
    std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
    // Every printf reaches the screen when it returns, as on DOS.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    static std::unique_ptr<benchdir::Bench> bench = benchdir::OpenBench("tvnbench");
    g_bench = bench.get();
    bench->machine.record.enabled = false;  // nobody reads it here, and a whole-flash write fills it fast
    bench->machine.protocolFaults.clear();   // the bench keeps this run's faults, not the last one's
    bench->protocolFaultsNotKept = 0;
    BenchAttach(&bench->machine);
    std::atexit(SaveBenchAtExit);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SaveBenchOnSignal);
    return TvnMain(argc, argv);
}
