// The memory behind the loader's memory-kind adapter: 64 KiB of plain RAM at
// the adapter's base, and the 64 KiB at the same address without bit 20 (where
// an access lands while the A20 line is off). Both get a known pattern before
// a run; afterwards the loader reports what the run changed.
#pragma once

#include <stdint.h>

const uint32_t WINDOW_BYTES = 0x10000;
const uint32_t CONTROL_OFFSET = 0xC800;  // the command word goes here
const uint32_t ADDRESS_OFFSET = 0xC804;
const uint32_t A20_BIT_ADDRESS = 0x100000;

struct WindowChanges {
    uint8_t readable;        // the firmware's memory move worked both ways
    uint32_t control;        // the dword at base + CONTROL_OFFSET
    uint32_t address;        // the dword at base + ADDRESS_OFFSET
    uint32_t otherChanged;   // bytes at base changed outside those two dwords
    uint32_t aliasChanged;   // bytes changed at base without bit 20
};

// Needs the A20 line on (the firmware's move turns it on itself, too).
uint8_t FillWindowPattern(uint32_t base);
void FindWindowChanges(uint32_t base, WindowChanges* out);
