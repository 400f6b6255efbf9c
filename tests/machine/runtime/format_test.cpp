// The DOS runtime's formatter against the host C library's snprintf.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "machine/runtime/format.h"

namespace {

void AppendTo(void* context, const char* text, size_t length) {
    static_cast<std::string*>(context)->append(text, length);
}

std::string Ours(const char* format, ...) {
    std::string text;
    va_list args;
    va_start(args, format);
    const int count = FormatText(AppendTo, &text, format, args);
    va_end(args);
    EXPECT_EQ(size_t(count), text.size()) << format;
    return text;
}

template <typename... Args>
void ExpectAsHost(const char* format, Args... args) {
    char host[512];
    std::snprintf(host, sizeof host, format, args...);
    EXPECT_EQ(Ours(format, args...), host) << "format \"" << format << "\"";
}

TEST(DosFormat, IntegersAsHost) {
    for (int v : {0, 1, -1, 7, 42, -42, 999, 1000, 65535, 123456789, INT_MAX, INT_MIN}) {
        for (const char* f : {"%d", "%i", "%5d", "%-5d|", "%05d", "%02d", "%03d", "%1d"}) ExpectAsHost(f, v);
    }
    for (unsigned v : {0u, 1u, 9u, 10u, 0xABu, 0xFFFFu, 0x12345u, 0xDEADBEEFu, UINT_MAX}) {
        for (const char* f : {"%u", "%x", "%X", "%02X", "%03X", "%04X", "%02x", "%8X", "%-6x|"}) ExpectAsHost(f, v);
    }
    for (long v : {0L, 5L, -5L, 0x7FFFFFFFL, -0x80000000L, LONG_MAX, LONG_MIN}) ExpectAsHost("%ld", v);
    for (unsigned long v : {0UL, 0x3FF00UL, 0xFFFFFFFFUL, 0xFEDCBA9876543210UL}) {
        ExpectAsHost("0x%lX", v);
        ExpectAsHost("%lx", v);
        ExpectAsHost("%lu", v);
    }
}

TEST(DosFormat, TextAsHost) {
    for (const char* s : {"", "a", "abc", "abcd", "abcdefgh"}) {
        for (const char* f : {"%s", "%4s", "%-4s|", "[%s]"}) ExpectAsHost(f, s);
    }
    for (int c : {int('A'), int('z'), int(' '), int('.'), 0x7E}) ExpectAsHost("%c", c);
    ExpectAsHost("100%% done %%");
    ExpectAsHost("no conversions at all\r\n");
    ExpectAsHost("%d%02d%02d%02d%02d%02d%02d%03d_%s_%x\r\n", 2011, 3, 7, 1, 9, 5, 59, 7, "SAS500605B0000272A0_serial", 0x1F3u);
    ExpectAsHost("    VendorID/DeviceID/Bus/DevFunc: %04X/%04X/%02X/%02X  I/O Address: %lX\n", 0x1E5Au, 0x4100u, 0x3u,
                 0x8u, 0xFEBF0000UL);
}

TEST(DosFormat, WholePercentRoundsAsHost) {
    // The progress values of 1 KiB chunks over 256 KiB, and ties on both sides.
    for (int chunk = 0; chunk <= 256; ++chunk) ExpectAsHost("%3.0lf %%", chunk * 100.0 / 256);
    for (double v : {0.0, -0.0, 0.5, 1.5, 2.5, 3.5, 0.49999999999999994, 0.5000000000000001, -0.4, -0.5, -1.5,
                     -2.5, 99.5, 100.5, 4503599627370495.5, 4503599627370497.0, 9007199254740993.0, 1e20,
                     18446744073709551616.0, 1e300, DBL_MAX, -DBL_MAX, DBL_MIN, 5e-324, HUGE_VAL, -HUGE_VAL,
                     std::nan("")}) {
        ExpectAsHost("%3.0lf", v);
        ExpectAsHost("%.0f", v);
        ExpectAsHost("%05.0f", v);
    }
}

TEST(DosFormat, ProgressValuesOfTheConsole) {
    EXPECT_EQ(Ours("%3.0lf %%", 0.390625), "  0 %");
    EXPECT_EQ(Ours("%3.0lf %%", 12.5), " 12 %");
    EXPECT_EQ(Ours("%3.0lf %%", 37.5), " 38 %");
    EXPECT_EQ(Ours("%3.0lf %%", 50.0), " 50 %");
    EXPECT_EQ(Ours("%3.0lf %%", 99.609375), "100 %");
    EXPECT_EQ(Ours("%3.0lf %%", 100.0), "100 %");
}

}  // namespace

namespace {

// A width of 2^31 or more (or any run of digits) saturates at 65535 instead of overflowing.
TEST(DosFormat, HugeWidthsSaturate) {
    for (const char* f : {"%65535d", "%2147483648d", "%-4294967306d", "%099999999999999999999d"}) {
        SCOPED_TRACE(f);
        const std::string text = Ours(f, 7);
        EXPECT_EQ(text.size(), 65535u);
        EXPECT_EQ(text.find_first_not_of(f[1] == '0' ? "0" : " "), f[1] == '-' ? 0u : 65534u);
    }
}

}  // namespace
