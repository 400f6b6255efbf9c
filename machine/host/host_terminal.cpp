#include "machine/host/host_terminal.h"

#include <cstdio>
#include <unistd.h>

namespace {

constexpr uint16_t NORMAL_SHAPE = 0x0607;  // the usual text-mode underline cursor
uint16_t g_shape = NORMAL_SHAPE;

bool IsTerminal() { return isatty(fileno(stdout)) == 1; }

void Emit(const char* sequence) {
    if (!IsTerminal()) return;
    std::fputs(sequence, stdout);
    std::fflush(stdout);
}

}  // namespace

uint16_t HostTerminalCursorShape() { return g_shape; }

void HostTerminalSetCursorShape(uint16_t shape) {
    g_shape = shape;
    // Bit 5 of the start line is the BIOS encoding of an invisible cursor.
    Emit((shape & 0x2000) ? "\x1b[?25l" : "\x1b[?25h");
}

void HostTerminalCursorPos(uint8_t* column, uint8_t* row) {
    Emit("\x1b" "7");
    *column = 0;
    *row = 0;
}

void HostTerminalSetCursorPos(uint8_t, uint8_t) { Emit("\x1b" "8"); }
