// Standard input and output of the UEFI runtime: the shell's redirected
// files when it gave some, the firmware console otherwise.
#pragma once

#include <stddef.h>

// Looks at what the shell made of standard input and output, before any
// input is read.
void SetUpConsole(void);

// Writes bytes as UCS-2; returns length, or -1 when the output failed.
long ConsoleWrite(const char* text, size_t length);
// Reads bytes of input, a console line at a time; 0 at the end of input.
long ConsoleRead(char* data, size_t length);
