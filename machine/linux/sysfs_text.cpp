#include "machine/linux/sysfs_text.h"

#include <cstring>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// DIGITS hexadecimal digits at TEXT.
bool Hex(const char* text, unsigned digits, uint32_t* value) {
    *value = 0;
    for (unsigned i = 0; i < digits; ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) return false;
        *value = *value << 4 | uint32_t(d);
    }
    return true;
}

// "0x" and 1 to 16 hexadecimal digits at *AT, within END.
bool HexNumber(const char** at, const char* end, uint64_t* value) {
    const char* p = *at;
    if (end - p < 3 || p[0] != '0' || p[1] != 'x') return false;
    p += 2;
    *value = 0;
    unsigned digits = 0;
    while (p < end && HexDigit(*p) >= 0) {
        if (++digits > 16) return false;
        *value = *value << 4 | uint64_t(HexDigit(*p++));
    }
    *at = p;
    return digits > 0;
}

}  // namespace

bool ParseFunctionName(const char* name, uint16_t* domain, uint8_t* bus, uint8_t* devFunc) {
    uint32_t d, b, dev, f;
    if (std::strlen(name) != 12 || name[4] != ':' || name[7] != ':' || name[10] != '.') return false;
    if (!Hex(name, 4, &d) || !Hex(name + 5, 2, &b) || !Hex(name + 8, 2, &dev) || !Hex(name + 11, 1, &f)) return false;
    if (dev > 31 || f > 7) return false;
    *domain = uint16_t(d);
    *bus = uint8_t(b);
    *devFunc = uint8_t(dev << 3 | f);
    return true;
}

bool ResourceUsed(const PciResource& r) { return r.start != 0 || r.end != 0 || r.flags != 0; }

bool ParseResources(const char* text, std::size_t length, PciResource bars[PCI_BARS]) {
    const char* at = text;
    const char* const end = text + length;
    for (unsigned line = 0; line < PCI_BARS; ++line) {
        PciResource& r = bars[line];
        if (!HexNumber(&at, end, &r.start) || at == end || *at++ != ' ' || !HexNumber(&at, end, &r.end) ||
            at == end || *at++ != ' ' || !HexNumber(&at, end, &r.flags) || at == end || *at++ != '\n')
            return false;
        if (ResourceUsed(r) && r.end < r.start) return false;
    }
    return true;
}

bool ParseLockdown(const char* text, std::size_t length, char* mode, std::size_t modeSize) {
    if (length == 0) return false;
    const char* open = static_cast<const char*>(std::memchr(text, '[', length));
    if (!open) return false;
    const char* close = static_cast<const char*>(std::memchr(open, ']', length - std::size_t(open - text)));
    const std::size_t size = close ? std::size_t(close - open - 1) : 0;
    if (size == 0 || size >= modeSize) return false;
    std::memcpy(mode, open + 1, size);
    mode[size] = '\0';
    for (std::size_t i = 0; i < size; ++i)
        if (mode[i] < 'a' || mode[i] > 'z') return false;
    return true;
}
