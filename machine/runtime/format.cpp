#include "machine/runtime/format.h"

#include <stdint.h>

namespace {

// An unsigned number in 16-bit limbs, least significant first. 65 limbs hold
// every finite double's integer part (a 53-bit mantissa shifted by up to 971).
const int MAX_LIMBS = 65;
const int MAX_DIGITS = 312;

struct Magnitude {
    uint16_t limb[MAX_LIMBS];
    int used;  // limbs in use; 0 for the value zero
};

void SetMagnitude(Magnitude* m, uint64_t value) {
    m->used = 0;
    while (value) {
        m->limb[m->used++] = uint16_t(value);
        value >>= 16;
    }
}

// m = m * factor + addend, for small factor and addend.
void MultiplyAdd(Magnitude* m, uint32_t factor, uint32_t addend) {
    uint32_t carry = addend;
    for (int i = 0; i < m->used; ++i) {
        const uint32_t product = uint32_t(m->limb[i]) * factor + carry;
        m->limb[i] = uint16_t(product);
        carry = product >> 16;
    }
    if (carry) m->limb[m->used++] = uint16_t(carry);
}

// m = m / divisor; returns the remainder. 32-bit divisions only.
uint32_t DivideSmall(Magnitude* m, uint32_t divisor) {
    uint32_t remainder = 0;
    for (int i = m->used - 1; i >= 0; --i) {
        const uint32_t current = remainder << 16 | m->limb[i];
        m->limb[i] = uint16_t(current / divisor);
        remainder = current % divisor;
    }
    while (m->used && m->limb[m->used - 1] == 0) --m->used;
    return remainder;
}

// Writes the digits of m backwards from end; returns where they start.
char* Digits(Magnitude* m, uint32_t base, bool upper, char* end) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* p = end;
    do {
        *--p = digits[DivideSmall(m, base)];
    } while (m->used);
    return p;
}

// The integer nearest to the double with the given bits, ties to even;
// sets *special to "inf" or "nan" for those values.
void RoundToInteger(uint64_t bits, Magnitude* m, const char** special) {
    const int exponent = int(bits >> 52 & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
    *special = 0;
    if (exponent == 0x7FF) {
        *special = mantissa ? "nan" : "inf";
        SetMagnitude(m, 0);
        return;
    }
    if (exponent) mantissa |= uint64_t(1) << 52;
    // value = mantissa * 2^shift
    const int shift = (exponent ? exponent : 1) - 1075;
    if (shift >= 0) {
        SetMagnitude(m, mantissa);
        for (int i = 0; i < shift; ++i) MultiplyAdd(m, 2, 0);
        return;
    }
    const int drop = -shift;
    if (drop > 53) {  // below one half
        SetMagnitude(m, 0);
        return;
    }
    const uint64_t whole = mantissa >> drop;
    const uint64_t fraction = mantissa & ((uint64_t(1) << drop) - 1);
    const uint64_t half = uint64_t(1) << (drop - 1);
    const bool up = fraction > half || (fraction == half && (whole & 1));
    SetMagnitude(m, whole + (up ? 1 : 0));
}

struct Output {
    FormatSink sink;
    void* context;
    int count;
};

void Emit(Output* out, const char* text, size_t length) {
    if (!length) return;
    out->sink(out->context, text, length);
    out->count += int(length);
}

void Repeat(Output* out, char c, int n) {
    char run[16];
    for (int i = 0; i < 16; ++i) run[i] = c;
    for (; n > 0; n -= 16) Emit(out, run, size_t(n < 16 ? n : 16));
}

const int MAX_WIDTH = 0xFFFF;

struct FieldSpec {
    bool left;  // '-'
    bool zero;  // '0'
    int width;
};

// One field: the sign, then the body, padded to the width with blanks, or
// with zeros between sign and body.
void EmitField(Output* out, const FieldSpec& field, const char* sign, const char* body, int length) {
    int signLength = 0;
    while (sign[signLength]) ++signLength;
    const int padding = field.width - signLength - length;
    if (!field.left && !field.zero) Repeat(out, ' ', padding);
    Emit(out, sign, size_t(signLength));
    if (!field.left && field.zero) Repeat(out, '0', padding);
    Emit(out, body, size_t(length));
    if (field.left) Repeat(out, ' ', padding);
}

int Length(const char* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

}  // namespace

int FormatText(FormatSink sink, void* context, const char* format, va_list args) {
    Output out = {sink, context, 0};
    const char* p = format;
    while (*p) {
        const char* literal = p;
        while (*p && *p != '%') ++p;
        Emit(&out, literal, size_t(p - literal));
        if (!*p) break;
        ++p;
        FieldSpec field = {false, false, 0};
        for (;; ++p) {
            if (*p == '-')
                field.left = true;
            else if (*p == '0')
                field.zero = true;
            else
                break;
        }
        // A width beyond MAX_WIDTH counts as MAX_WIDTH: no digit string overflows the count.
        for (; *p >= '0' && *p <= '9'; ++p)
            if (field.width <= MAX_WIDTH) field.width = field.width * 10 + (*p - '0');
        if (field.width > MAX_WIDTH) field.width = MAX_WIDTH;
        if (*p == '.') {  // the precision of "%.0f", the only one printed
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        bool isLong = false;
        while (*p == 'l') {
            isLong = true;
            ++p;
        }
        const char conversion = *p;
        if (!conversion) break;
        ++p;

        Magnitude number;
        char digits[MAX_DIGITS];
        char* end = digits + MAX_DIGITS;
        const char* sign = "";
        switch (conversion) {
        case 'd':
        case 'i': {
            const long value = isLong ? va_arg(args, long) : va_arg(args, int);
            // Negate in unsigned arithmetic: the most negative value has no positive twin.
            unsigned long magnitude = (unsigned long)value;
            if (value < 0) {
                sign = "-";
                magnitude = 0 - magnitude;
            }
            SetMagnitude(&number, magnitude);
            const char* start = Digits(&number, 10, false, end);
            EmitField(&out, field, sign, start, int(end - start));
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            const unsigned long value = isLong ? va_arg(args, unsigned long) : va_arg(args, unsigned);
            SetMagnitude(&number, value);
            const char* start = Digits(&number, conversion == 'u' ? 10 : 16, conversion == 'X', end);
            EmitField(&out, field, sign, start, int(end - start));
            break;
        }
        case 'f': {
            const double value = va_arg(args, double);
            uint64_t bits;
            __builtin_memcpy(&bits, &value, sizeof bits);
            if (bits >> 63) sign = "-";
            const char* special;
            RoundToInteger(bits, &number, &special);
            if (special) {
                field.zero = false;
                EmitField(&out, field, sign, special, 3);
            } else {
                const char* start = Digits(&number, 10, false, end);
                EmitField(&out, field, sign, start, int(end - start));
            }
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            field.zero = false;
            EmitField(&out, field, sign, text, Length(text));
            break;
        }
        case 'c': {
            const char c = char(va_arg(args, int));
            field.zero = false;
            EmitField(&out, field, sign, &c, 1);
            break;
        }
        default:  // "%%", and any other character stands for itself
            Emit(&out, &conversion, 1);
            break;
        }
    }
    return out.count;
}
