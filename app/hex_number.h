// Every numeric value of the command line is read as hexadecimal.
#pragma once

#include <stdint.h>

// Leading white space, an optional sign, an optional "0x", then hexadecimal
// digits up to the first other character. No digits give 0; a magnitude of
// 0x80000000 or more gives 0x7FFFFFFF; a minus sign negates in 32 bits.
uint32_t ParseHexNumber(const char* word);
