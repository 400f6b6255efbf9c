// The cursor primitives on a host terminal. When standard output is a
// terminal, hiding the cursor and moving back to a remembered position are
// done with escape sequences; when it is not, they write nothing at all, so
// redirected output holds only the program's own text.
#pragma once

#include <cstdint>

uint16_t HostTerminalCursorShape();
void HostTerminalSetCursorShape(uint16_t shape);
// The terminal's position cannot be read back without a reply on its input;
// the host remembers the position instead (DECSC) and reports column and row 0.
void HostTerminalCursorPos(uint8_t* column, uint8_t* row);
void HostTerminalSetCursorPos(uint8_t column, uint8_t row);
