/*
 * Runs system code inside the fuzzing process, with a fixed clock and real files in a scratch
 * directory. RunOperation sets a jump point and swaps stdout for a memory stream; EndProcess
 * stores its status and jumps back there, so it may only be called while an operation runs.
 */
#include "fuzz/file_harness.h"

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

void EnterScratchDirectory() {
    static bool entered = false;
    if (entered) return;
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string dir = std::string(base) + "/tvn-fuzz-XXXXXX";
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) std::abort();
    // Static because the exit handler captures nothing and needs the path after this function
    // returns.
    static const std::string made = dir;
    std::atexit([] { std::filesystem::remove_all(made); });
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
