// The DOS runtime's formatter against the C library's snprintf, over formats
// made of the system's subset: literal text, and conversions d i u x X c s f %
// with the flags '-' and '0', a width up to 40, the length 'l', and for f the
// precision 0, the only one the system prints. Each conversion takes any
// value of its type (every bit pattern of a double).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/require.h"
#include "machine/runtime/format.h"

namespace {

void AppendTo(void* context, const char* text, size_t length) {
    static_cast<std::string*>(context)->append(text, length);
}

// One piece formatted both ways; appends each result to its side.
void FormatBoth(std::string* ours, std::string* host, const char* format, ...) {
    va_list args, copy;
    va_start(args, format);
    va_copy(copy, args);
    const size_t before = ours->size();
    const int count = FormatText(AppendTo, ours, format, args);
    Require(size_t(count) == ours->size() - before);
    char text[512];
    const int hostCount = std::vsnprintf(text, sizeof text, format, copy);
    Require(hostCount >= 0 && size_t(hostCount) < sizeof text);
    host->append(text, size_t(hostCount));
    va_end(copy);
    va_end(args);
}

constexpr char CONVERSIONS[] = "diuxXcsf%";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::string ours, host;
    while (input.remaining_bytes()) {
        std::string format;
        for (char c : input.ConsumeRandomLengthString(8))
            if (c != '%' && c != 0) format += c;
        const char conversion = CONVERSIONS[input.ConsumeIntegralInRange<size_t>(0, sizeof CONVERSIONS - 2)];
        format += '%';
        if (conversion == '%') {
            format += '%';
            FormatBoth(&ours, &host, format.c_str());
            continue;
        }
        if (input.ConsumeBool()) format += '-';
        // The zero flag pads numbers only.
        if (conversion != 'c' && conversion != 's' && input.ConsumeBool()) format += '0';
        if (input.ConsumeBool()) format += std::to_string(input.ConsumeIntegralInRange(0, 40));
        if (conversion == 'f') format += ".0";
        const bool isLong = conversion != 'c' && conversion != 's' && input.ConsumeBool();
        if (isLong) format += 'l';
        format += conversion;
        const char* f = format.c_str();
        switch (conversion) {
        case 'd':
        case 'i':
            if (isLong)
                FormatBoth(&ours, &host, f, input.ConsumeIntegral<long>());
            else
                FormatBoth(&ours, &host, f, input.ConsumeIntegral<int>());
            break;
        case 'u':
        case 'x':
        case 'X':
            if (isLong)
                FormatBoth(&ours, &host, f, input.ConsumeIntegral<unsigned long>());
            else
                FormatBoth(&ours, &host, f, input.ConsumeIntegral<unsigned>());
            break;
        case 'f': {
            const uint64_t bits = input.ConsumeIntegral<uint64_t>();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            FormatBoth(&ours, &host, f, value);
            break;
        }
        case 'c': FormatBoth(&ours, &host, f, int(input.ConsumeIntegral<uint8_t>())); break;
        case 's': FormatBoth(&ours, &host, f, input.ConsumeRandomLengthString(64).c_str()); break;
        }
    }
    Require(ours == host);
    return 0;
}
