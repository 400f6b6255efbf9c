// The cursor primitives of both Linux programs on a host terminal. When
// standard output is a terminal, hiding the cursor and moving back to a
// remembered position are done with escape sequences; when it is not, they
// write nothing at all, so redirected output holds only the program's own text.
#include "machine/machine.h"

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

uint16_t MachVideoGetCursorShape(void) { return g_shape; }

void MachVideoSetCursorShape(uint16_t shape) {
    g_shape = shape;
    // Bit 5 of the start line is the BIOS encoding of an invisible cursor.
    Emit((shape & 0x2000) ? "\x1b[?25l" : "\x1b[?25h");
}

// The terminal's position cannot be read back without a reply on its input;
// the host remembers the position instead (DECSC) and reports column and row 0.
void MachBdaCursorPos(uint8_t* column, uint8_t* row) {
    Emit("\x1b" "7");
    *column = 0;
    *row = 0;
}

void MachVideoSetCursorPos(uint8_t, uint8_t) { Emit("\x1b" "8"); }
