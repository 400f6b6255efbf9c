// The loader's one output: the debug console at port E9h (QEMU's isa-debugcon,
// Bochs's port E9h hack), and the way out of the machine.
#pragma once

#include <stdint.h>

void ConsoleByte(char c);
void ConsoleText(const char* text);
void ConsoleHex(uint32_t value, int digits);
void ConsoleDecimal(uint32_t value);

// One report line: "name value\n".
void ReportText(const char* name, const char* value);
void ReportOnOff(const char* name, uint8_t on);
void ReportDecimal(const char* name, uint32_t value);
void ReportHex(const char* name, uint32_t value);

// Ends the machine: QEMU's isa-debug-exit (exit status code * 2 + 1), else
// Bochs's shutdown port; halts if neither is there.
[[noreturn]] void PowerOff(uint8_t code);
