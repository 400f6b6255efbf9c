// The bits of an SPI flash part's status register that the program tests and
// clears. The simulated parts use the same names.
#pragma once

#include <stdint.h>

const uint8_t SR_BUSY = 0x01;          // a program, erase or status write still runs
const uint8_t SR_WRITE_LATCH = 0x02;   // write enable took: the next program, erase or status write may run
const uint8_t SR_PROTECT_MASK = 0x8C;  // bits 2, 3 and 7: block protection, cleared before a program or erase
