// One line typed by the operator at a prompt of /m or /mv.
#pragma once

#include <stdint.h>

#include "console/text_line.h"

const unsigned OPERATOR_LINE_SIZE = 128;  // at most 127 characters are read

// Zero-fills line (OPERATOR_LINE_SIZE bytes) and reads one line from source
// by the text rule of ReadTextLine. Returns 0 at end of input. Otherwise
// returns 1 and sets *length to the number of characters without the line
// end: a trailing "\n", and a "\r" before it, are removed from line, which
// then holds just the typed text. A line whose first byte is a zero byte has
// length -1; a line longer than 127 characters is read in part, its first
// 127 characters giving length 127.
uint8_t ReadOperatorLineFrom(const ByteSource* source, char* line, int* length);

// The same, from standard input.
uint8_t ReadOperatorLine(char* line, int* length);
