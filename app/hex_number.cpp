#include "app/hex_number.h"

static const uint32_t MAX_MAGNITUDE = 0x7FFFFFFF;

static uint8_t IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The digit's value, or -1 for a character that is not a hexadecimal digit.
static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint32_t ParseHexNumber(const char* word) {
    while (IsWhiteSpace(*word)) ++word;
    const uint8_t negative = *word == '-';
    if (*word == '+' || *word == '-') ++word;
    if (word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word += 2;
    uint32_t magnitude = 0;
    for (int digit; (digit = HexDigit(*word)) >= 0; ++word) {
        // Once past the limit the value stays clamped, however many digits follow.
        if (magnitude > MAX_MAGNITUDE) continue;
        magnitude = magnitude > (MAX_MAGNITUDE >> 4) ? MAX_MAGNITUDE + 1 : magnitude * 16 + uint32_t(digit);
    }
    if (magnitude > MAX_MAGNITUDE) magnitude = MAX_MAGNITUDE;
    return negative ? 0u - magnitude : magnitude;
}
