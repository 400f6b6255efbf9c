#include "fuzz/file_harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/a20_gate.h"

// The address-file target's expected log record spells out these values; the log target overwrites
// them for each input.
MachDate g_FuzzDate = {2011, 5, 17, 2};
MachTime g_FuzzTime = {14, 30, 45, 12};

namespace {

std::jmp_buf g_ended;
int g_status = 0;

}  // namespace

void MachGetDate(MachDate* date) { *date = g_FuzzDate; }
void MachGetTime(MachTime* time) { *time = g_FuzzTime; }

[[noreturn]] void EndProcess(int status) {
    g_status = status;
    // The jump skips destructors, so the frames it leaves must hold no objects that need them.
    std::longjmp(g_ended, 1);
}

// The scratch directory is removed by a watcher that waits for this process
// to end, however it ends (a finding, a timeout, a kill): its end closes the
// pipe the watcher reads. A reproducer libFuzzer wrote into the scratch
// directory (the default artifact prefix is the current one) is moved first
// to the directory the target was started in. The watcher is a shell started
// at once, so nothing runs in the forked copy of this process.
void WatchScratchDirectory(const std::string& dir, const std::string& startedIn) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
    const pid_t pid = fork();
    if (pid < 0) std::abort();
    if (pid == 0) {
        dup2(ends[0], STDIN_FILENO);
        execl("/bin/sh", "sh", "-c",
              "while read -r _; do :; done; "
              "for f in \"$0\"/crash-* \"$0\"/leak-* \"$0\"/timeout-* \"$0\"/oom-* \"$0\"/slow-unit-*; do "
              "[ -e \"$f\" ] && mv -f \"$f\" \"$1\"/; done; rm -rf \"$0\"",
              dir.c_str(), startedIn.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[0]);  // the write end stays open, and closes with this process
}

void EnterScratchDirectory() {
    static bool entered = false;
    if (entered) return;
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string dir = std::string(base) + "/tvn-fuzz-" + std::to_string(getpid()) + "-XXXXXX";
    const std::string startedIn = std::filesystem::current_path().string();
    if (!mkdtemp(dir.data())) std::abort();
    WatchScratchDirectory(dir, startedIn);
    if (chdir(dir.c_str()) != 0) std::abort();
    entered = true;
}

void WriteScratchFile(const char* name, const FileBytes& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

FileBytes ReadScratchFile(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return FileBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

OperationEnd RunOperation(const std::function<void()>& op) {
    OperationEnd end;
    char* text = nullptr;
    size_t length = 0;
    FILE* const terminal = stdout;
    stdout = open_memstream(&text, &length);
    if (setjmp(g_ended) == 0) {
        op();
    } else {
        end.ended = true;
        end.status = g_status;
    }
    // Closing the stream flushes it and makes text and length final, so it precedes the assign.
    std::fclose(stdout);
    stdout = terminal;
    end.out.assign(text, length);
    std::free(text);
    return end;
}

FileBytes DosText(const std::string& text) {
    FileBytes out;
    for (char c : text) {
        // A CR already before the line feed is kept, giving CR CR LF.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}
