// Lines of text read from a source of bytes by one rule on every target, the
// text reading of DOS: CR LF reads as "\n", a CR before anything else stays a
// character, and Ctrl-Z (1Ah) ends the input for good. The operator's answers
// are read through it, so the same bytes give the same lines everywhere.
#pragma once

#include <stdint.h>

const int END_OF_BYTES = -1;
const int CTRL_Z = 0x1A;

// Bytes that can give back the one just read.
struct ByteSource {
    int (*read)(void* context);                // the next byte (0 to 255), or END_OF_BYTES
    void (*putBack)(int byte, void* context);  // the next read returns byte again
    void* context;
};

// Reads characters into line until a "\n" (which is stored) or until size - 1
// are stored, then a terminating zero, as fgets does. Returns the number of
// characters stored; 0 at the end of the input, when line is left as it was.
// Zero bytes are stored like any other character. Ctrl-Z is put back, so that
// every later read ends there too.
unsigned ReadTextLine(const ByteSource* source, char* line, unsigned size);

// Standard input as bytes.
extern const ByteSource g_StandardInput;
