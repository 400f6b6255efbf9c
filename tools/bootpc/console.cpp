/*
 * Sends text and numbers to the emulator's debug port a byte at a time, without the firmware, and
 * ends the machine. The Report functions compose the lines "name value" from the Console ones; the
 * marks around a report are left to the caller.
 */
#include "tools/bootpc/console.h"

#include "tools/bootpc/bios.h"

namespace {
const uint16_t DEBUG_CONSOLE_PORT = 0xE9;
const uint16_t QEMU_EXIT_PORT = 0xF4;
const uint16_t BOCHS_SHUTDOWN_PORT = 0x8900;
}  // namespace

void ConsoleByte(char c) { OutB(DEBUG_CONSOLE_PORT, uint8_t(c)); }

void ConsoleText(const char* text) {
    while (*text) ConsoleByte(*text++);
}

// Prints the highest digit first: 0x1E5A with 4 digits shifts by 12, 8, 4 and 0. Digits must be 1
// to 8; fewer than the value needs drop its upper part.
void ConsoleHex(uint32_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) ConsoleByte("0123456789ABCDEF"[(value >> shift) & 0xF]);
}

void ConsoleDecimal(uint32_t value) {
    // Ten digits hold the largest value, 4294967295. They are stored lowest first and sent in
    // reverse, and the loop runs once even for 0, which prints "0".
    char digits[10];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    while (count) ConsoleByte(digits[--count]);
}

void ReportText(const char* name, const char* value) {
    ConsoleText(name);
    ConsoleByte(' ');
    ConsoleText(value);
    ConsoleByte('\n');
}

void ReportOnOff(const char* name, uint8_t on) { ReportText(name, on ? "on" : "off"); }

void ReportDecimal(const char* name, uint32_t value) {
    ConsoleText(name);
    ConsoleByte(' ');
    ConsoleDecimal(value);
    ConsoleByte('\n');
}

void ReportHex(const char* name, uint32_t value) {
    ConsoleText(name);
    ConsoleByte(' ');
    ConsoleHex(value, 8);
    ConsoleByte('\n');
}

// Does not return. It tries the exit port of each emulator in turn.
void PowerOff(uint8_t code) {
    asm volatile("cli");
    OutB(QEMU_EXIT_PORT, code);
    for (const char* c = "Shutdown"; *c; ++c) OutB(BOCHS_SHUTDOWN_PORT, uint8_t(*c));
    // With interrupts off a halt can still end on a non-maskable one, hence the loop.
    for (;;) asm volatile("hlt");
}
