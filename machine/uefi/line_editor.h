// The operator's line at the firmware console: keys from ConIn, echo on
// ConOut, or on StdErr when the shell has pointed ConOut at a file (`>a`),
// so that the operator sees what is typed.
#pragma once

#include <stddef.h>

// Reads keys until Enter: printable ASCII is echoed and kept while there is
// room, Backspace takes back the last character, other keys are ignored.
// Stores the line followed by CR LF (as DOS delivers a console line) into
// line[0..size) and returns its length; 0 when the console gives no keys.
// size must be at least 3.
size_t EditLine(char* line, size_t size, bool outputRedirected);
