#include "machine/linux/refusal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void Refuse(const char* format, ...) {
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::printf("Error: %s\n", line);
    std::exit(1);
}
