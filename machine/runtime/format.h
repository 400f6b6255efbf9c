// Formatted printing of the runtimes: the conversions the system's formats
// use, written piece by piece to a sink. Plain C++ over 32-bit arithmetic, so
// it builds for DOS without a compiler support library and natively for tests.
#pragma once

#include <stdarg.h>
#include <stddef.h>

// Receives the formatted text in pieces, in order.
typedef void (*FormatSink)(void* context, const char* text, size_t length);

// Formats like vsnprintf into the sink and returns the number of characters
// produced. Conversions: d i u x X c s f %, flags '-' and '0', a width, the
// length 'l' (a width above 65535 counts as 65535). "%f" rounds to a whole number (precision 0, the only one the
// system prints) with ties to even, from the bits of the double alone.
int FormatText(FormatSink sink, void* context, const char* format, va_list args);
