// Memory and string functions of the DOS runtime. The build keeps the
// compiler from turning these loops back into calls of themselves.
#include <string.h>

// Just the low byte of value is stored, so -1 fills with 0xFF.
void* memset(void* destination, int value, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(destination);
    while (count--) *d++ = (unsigned char)value;
    return destination;
}

// Copies upwards, so a destination overlapping the source from above would reread bytes already
// overwritten.
void* memcpy(void* destination, const void* source, size_t count) {
    unsigned char* d = static_cast<unsigned char*>(destination);
    const unsigned char* s = static_cast<const unsigned char*>(source);
    while (count--) *d++ = *s++;
    return destination;
}

// Bytes compare as unsigned: 0x80 ranks above 0x7F. A count of 0 yields equal.
int memcmp(const void* a, const void* b, size_t count) {
    const unsigned char* p = static_cast<const unsigned char*>(a);
    const unsigned char* q = static_cast<const unsigned char*>(b);
    for (; count; --count, ++p, ++q)
        if (*p != *q) return *p - *q;
    return 0;
}

size_t strlen(const char* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// If b ends first, its zero differs from *a and stops the loop, so neither string is read past its
// end.
int strcmp(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return (unsigned char)*a - (unsigned char)*b;
}

char* strncpy(char* destination, const char* source, size_t count) {
    size_t i = 0;
    // With count 3, "ab" is stored with a zero after it, but "abc" fills all three places.
    for (; i < count && source[i]; ++i) destination[i] = source[i];
    for (; i < count; ++i) destination[i] = 0;
    return destination;
}
