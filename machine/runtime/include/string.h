// Memory and string functions of the runtimes: those the system code uses.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* memset(void* destination, int value, size_t count);
void* memcpy(void* destination, const void* source, size_t count);
size_t strlen(const char* text);

#ifdef __cplusplus
}
#endif
