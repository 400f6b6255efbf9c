/*
 * Moves the four DosRegs registers through INT 21h and ends the program by the same route.
 */
#include "machine/dos/dos_calls.h"

uint8_t DosCall(DosRegs* regs) {
    uint8_t carry;
    asm volatile("int $0x21\n\t"
                 "setc %[carry]"
                 : "+a"(regs->ax), "+b"(regs->bx), "+c"(regs->cx), "+d"(regs->dx), [carry] "=m"(carry)
                 :
                 : "cc", "memory", "esi", "edi");
    return carry;
}

// The mask keeps status out of AH, the function number: 256 exits as 0.
void DosExit(int status) {
    DosRegs regs = {uint16_t(0x4C00 | (status & 0xFF)), 0, 0, 0};
    DosCall(&regs);
    __builtin_unreachable();
}
