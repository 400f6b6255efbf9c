/*
 * Formats printf-style arguments into a string through a 128-byte buffer, cutting longer text to
 * 127 characters.
 */
#include "tools/tvnpc/service_outcome.h"

#include <cstdarg>
#include <cstdio>

namespace tvnpc {

std::string Printed(const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace tvnpc
