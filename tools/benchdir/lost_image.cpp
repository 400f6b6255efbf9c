/*
 * Keeps a table of each mapped image's address range and a ready message, which a SIGBUS handler
 * searches for the faulting address. A hit ends the process with that message; a miss restores the
 * signal's default action.
 */
#include "tools/benchdir/lost_image.h"

#include <signal.h>
#include <unistd.h>

#include <string>

namespace benchdir {

namespace {

// Made before the handler is installed; the handler only reads them.
struct MappedImage {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    std::string line;
};
MappedImage g_images[MAX_ADAPTERS];
size_t g_imageCount = 0;

void EndRun(int signal, siginfo_t* info, void*) {
    const uint8_t* address = static_cast<const uint8_t*>(info->si_addr);
    for (size_t i = 0; i < g_imageCount; ++i) {
        const MappedImage& image = g_images[i];
        // END is exclusive.
        if (address < image.begin || address >= image.end) continue;
        const ssize_t ignored = write(STDERR_FILENO, image.line.data(), image.line.size());
        (void)ignored;
        // Unlike exit, _exit runs no destructors or atexit handlers, which could be unsafe inside
        // a signal handler.
        _exit(BAD_BENCH_STATUS);
    }
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigaction(signal, &action, nullptr);
    // The signal is blocked while its handler runs, so this one is delivered on return.
    raise(signal);
}

}  // namespace

void EndOnLostImage(const Bench& bench) {
    g_imageCount = 0;
    for (const sim::Adapter* adapter : bench.machine.adapters) {
        if (g_imageCount == MAX_ADAPTERS) break;
        MappedImage& image = g_images[g_imageCount++];
        image.begin = adapter->flash.contents.begin();
        image.end = adapter->flash.contents.end();
        // The count has already been raised, so the first adapter gets index 0.
        image.line = "tvnbench: " + ImagePath(bench.dir, g_imageCount - 1).string() +
                     ": cut short by another program during the run\n";
    }
    struct sigaction action {};
    action.sa_sigaction = EndRun;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
}

}  // namespace benchdir
