/*
 * Converts addresses between their 17-character text and six bytes, and builds one from a prefix
 * and a 24-bit number.
 */
#include "tools/tvnline/mac_text.h"

#include <cstdio>

namespace tvnline {

namespace {

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Mac> ParseMac(const std::string& text) {
    if (text.size() != 17) return std::nullopt;
    Mac mac{};
    for (size_t k = 0; k < mac.size(); ++k) {
        const int high = HexDigit(text[3 * k]), low = HexDigit(text[3 * k + 1]);
        // The last pair has no dash behind it: at k = 5 index 17 is the string's end, so it is not
        // compared.
        if (high < 0 || low < 0 || (k + 1 < mac.size() && text[3 * k + 2] != '-')) return std::nullopt;
        mac[k] = uint8_t(high << 4 | low);
    }
    return mac;
}

std::string FormatMac(const Mac& mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

// Bits above the 24th are dropped, so 0x01000000 gives the same address as 0.
Mac WithSequence(const Mac& prefix, uint32_t sequence) {
    return {prefix[0], prefix[1], prefix[2], uint8_t(sequence >> 16), uint8_t(sequence >> 8), uint8_t(sequence)};
}

}  // namespace tvnline
