// The host tvnprog: the system's program on the simulated PC of the virtual
// bench in ./tvnbench. Each flash image is its part's storage, and bench.json
// is kept up to date after every access that changes what it holds, so
// however the run ends (return, exit() inside an operation, a signal, a
// crash, a kill) the bench keeps what the hardware would keep. A run whose
// last save fails ends with status 2, so its caller knows the bench does not
// hold what the program printed.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/options.h"
#include "machine/bench/bench_machine.h"
#include "tools/benchdir/bench_dir.h"
#include "tools/benchdir/run_start.h"

namespace {

benchdir::Bench* g_bench = nullptr;
volatile sig_atomic_t g_onTerminal = 0;  // set once before any handler is installed

void SaveBenchAtExit() {
    if (!benchdir::SaveBench(*g_bench)) _exit(benchdir::BAD_BENCH_STATUS);
}

// Touches nothing but g_onTerminal and calls only async-signal-safe functions:
// the bench needs no saving, and the program may be anywhere. A program
// stopped during a progress line would leave the terminal's cursor hidden.
void EndOnSignal(int signal) {
    static const char SHOW_CURSOR[] = "\x1b[?25h";
    if (g_onTerminal) {
        const ssize_t ignored = write(STDOUT_FILENO, SHOW_CURSOR, sizeof SHOW_CURSOR - 1);
        (void)ignored;
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void InstallSignalHandlers() {
    g_onTerminal = isatty(STDOUT_FILENO) == 1;
    // As on a DOS console, a write error on standard output stops nothing.
    signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = EndOnSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, s);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    InstallSignalHandlers();
    // Every printf reaches the screen when it returns, as on DOS.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    static std::unique_ptr<benchdir::Bench> bench = benchdir::OpenBench("tvnbench", benchdir::FlashImages::Live);
    g_bench = bench.get();
    if (!benchdir::StartRun(*bench)) return benchdir::BAD_BENCH_STATUS;
    BenchAttach(&bench->machine);
    std::atexit(SaveBenchAtExit);
    return TvnMain(argc, argv);
}
