// INT 21h, the one door of the DOS runtime and machine layer into DOS.
#pragma once

#include <stdint.h>

// Registers in and out of a DOS call. Names and buffers are passed as 16-bit
// offsets in DS, which is the program's one segment.
struct DosRegs {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
};

// Issues INT 21h with the registers and stores what DOS returned in them;
// returns the carry flag (1: the call failed, AX holds the DOS error code).
uint8_t DosCall(DosRegs* regs);

// The 16-bit offset of an object in the program's segment.
inline uint16_t DosOffset(const void* p) { return uint16_t(reinterpret_cast<uintptr_t>(p)); }

// Ends the program with the low 8 bits of status as its return code.
__attribute__((noreturn)) void DosExit(int status);
