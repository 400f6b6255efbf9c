// Text between the program's bytes and the firmware's UCS-2.
#pragma once

#include <stddef.h>

#include "machine/uefi/uefi_services.h"

// Widens bytes to UCS-2, one character each (Latin-1); returns the count.
size_t BytesToUcs2(const char* text, size_t length, CHAR16* out);

// Copies a zero-ended UCS-2 word as ASCII with its zero into out[0..size).
// Returns false, with out unusable, when a character is not ASCII (above
// 0x7F) or the word does not fit.
bool Ucs2ToAscii(const CHAR16* word, char* out, size_t size);

// One character of input as a byte: Latin-1 (which is what the shell makes of
// the bytes of an ASCII file) as it is, anything else as '?'.
char Ucs2ToByte(CHAR16 c);
