#include "machine/uefi/ucs2.h"

size_t BytesToUcs2(const char* text, size_t length, CHAR16* out) {
    for (size_t i = 0; i < length; ++i) out[i] = CHAR16(static_cast<unsigned char>(text[i]));
    return length;
}

bool Ucs2ToAscii(const CHAR16* word, char* out, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (word[i] > 0x7F) return false;
        out[i] = char(word[i]);
        if (!word[i]) return true;
    }
    return false;
}

char Ucs2ToByte(CHAR16 c) { return c <= 0xFF ? char(c) : '?'; }
