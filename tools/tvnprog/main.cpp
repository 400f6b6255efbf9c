// The host tvnprog: the system's program on the simulated PC of the virtual
// bench in ./tvnbench. Each flash image is its part's storage, and bench.json
// is kept up to date after every access that changes what it holds, so
// however the run ends (return, exit() inside an operation, a signal, a
// crash, a kill) the bench keeps what the hardware would keep. A run whose
// last save fails ends with status 2, so its caller knows the bench does not
// hold what the program printed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/options.h"
#include "machine/bench/bench_machine.h"
#include "machine/host/host_program.h"
#include "machine/host/machine_files.h"
#include "tools/benchdir/bench_dir.h"
#include "tools/benchdir/run_start.h"

namespace {

benchdir::Bench* g_bench = nullptr;

void SaveBenchAtExit() {
    if (!benchdir::SaveBench(*g_bench)) _exit(benchdir::BAD_BENCH_STATUS);
}

}  // namespace

int main(int argc, char** argv) {
    StartHostProgram();  // a signal ends the run as it is: the bench needs no saving
    static std::unique_ptr<benchdir::Bench> bench = benchdir::OpenBench("tvnbench", benchdir::FlashImages::Live);
    g_bench = bench.get();
    if (!benchdir::StartRun(*bench)) return benchdir::BAD_BENCH_STATUS;
    ReserveMachineFiles(bench->dir);  // the program's /r and /w of them would tear the flash
    BenchAttach(&bench->machine);
    std::atexit(SaveBenchAtExit);
    return TvnMain(argc, argv);
}
