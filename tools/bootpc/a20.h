// The A20 line as the loader sets it before a run and watches it during and
// after one: the address-wrap test, the 8042's output port and port 92h.
#pragma once

#include <stdint.h>

// 1 when the 8 bytes at linear 1 MiB differ from those at 0 (no wrap).
uint8_t A20Enabled(void);
// Bit 1 of the 8042's output port (command D0h), with interrupts off meanwhile.
uint8_t KbcA20Bit(void);
// The line on through port 92h, the bytes at 1 MiB made to differ from those at
// 0, so that the wrap test tells the line's state.
void A20OnForLoader(void);
// The line off through both the 8042 and port 92h, as a machine starts.
void A20OffForRun(void);
