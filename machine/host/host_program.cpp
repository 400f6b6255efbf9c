#include "machine/host/host_program.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>

namespace {

volatile sig_atomic_t g_onTerminal = 0;  // set once before any handler is installed

// Touches nothing but g_onTerminal and calls only async-signal-safe functions:
// the program may be anywhere. A program stopped during a progress line would
// leave the terminal's cursor hidden.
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

}  // namespace

void StartHostProgram() {
    g_onTerminal = isatty(STDOUT_FILENO) == 1;
    signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = EndOnSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, s);
    // A signal the caller set to be ignored (nohup, a batch under a job
    // control shell) stays ignored: it must not end a write halfway.
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}
