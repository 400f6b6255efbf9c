// C++ side of the start-up: the command tail becomes argc/argv, TvnMain runs,
// its result is the return code. startup.S has cleared the zero-filled data.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "app/options.h"
#include "machine/dos/command_tail.h"
#include "machine/dos/dos_calls.h"

// The command tail in the program segment prefix: a length byte, then the text
// ending with a carriage return (placed at offset 0x80 by the linker script).
extern "C" const uint8_t g_PspCommandTail[128];

namespace {
const int MAX_WORDS = 64;  // 127 characters hold at most 64 words
char g_CommandLine[128 + 1];
char g_ProgramName[] = "TVNPROG";
char* g_Words[1 + MAX_WORDS + 1];
}  // namespace

extern "C" __attribute__((noreturn)) void DosStart(void) {
    // Copied out of the PSP, where DOS keeps its default transfer area.
    const int length = g_PspCommandTail[0] & 0x7F;
    memcpy(g_CommandLine, g_PspCommandTail + 1, size_t(length));
    g_Words[0] = g_ProgramName;
    const int argc = 1 + SplitCommandTail(g_CommandLine, length, g_Words + 1, MAX_WORDS);
    g_Words[argc] = 0;
    exit(TvnMain(argc, g_Words));
}

void exit(int status) { DosExit(status); }
