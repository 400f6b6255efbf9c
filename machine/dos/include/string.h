// Memory and string functions of the DOS runtime.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* memset(void* destination, int value, size_t count);
// The two ranges must not overlap.
void* memcpy(void* destination, const void* source, size_t count);
int memcmp(const void* a, const void* b, size_t count);
size_t strlen(const char* text);
int strcmp(const char* a, const char* b);
// Writes exactly count bytes; the result has no terminating zero when source holds count or more
// characters.
char* strncpy(char* destination, const char* source, size_t count);

#ifdef __cplusplus
}
#endif
