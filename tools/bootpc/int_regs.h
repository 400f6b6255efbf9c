// The registers of an interrupted caller, as the interrupt entries (entry.S)
// save them for the C++ services and load them back on return. Read by the
// assembler too, hence the offsets as macros.
#pragma once

#define REGS_EAX 0
#define REGS_EBX 4
#define REGS_ECX 8
#define REGS_EDX 12
#define REGS_ESI 16
#define REGS_EDI 20
#define REGS_EBP 24
#define REGS_DS 28
#define REGS_ES 30
#define REGS_CARRY 32

// The loader's stack, from the boot sector's load address down; each service
// call starts on it afresh.
#define LOADER_STACK_TOP 0x7C00
// Where the program runs: its segment prefix at PROGRAM_SEGMENT:0, the file at :100h.
#define PROGRAM_SEGMENT 0x1000

#ifndef __ASSEMBLER__
#include <stddef.h>
#include <stdint.h>

struct IntRegs {
    uint32_t eax, ebx, ecx, edx, esi, edi, ebp;
    uint16_t ds, es;
    uint8_t carry;  // the carry flag handed back to the caller
};
static_assert(offsetof(IntRegs, ebp) == REGS_EBP && offsetof(IntRegs, ds) == REGS_DS &&
              offsetof(IntRegs, es) == REGS_ES && offsetof(IntRegs, carry) == REGS_CARRY);

extern "C" IntRegs g_IntRegs;

// INT 21h from the program; INT 1Ah AH=B1h (PCI BIOS) from the program, which
// returns 1 when the loader answered the call and 0 to pass it to the firmware.
extern "C" void HandleDosCall(void);
extern "C" uint32_t HandlePciCall(void);
// entry.S: the interrupt entries, the firmware's INT 1Ah, and the jump into the program.
extern "C" void Int21Entry(void);
extern "C" void Int1AEntry(void);
extern "C" uint32_t g_FirmwareInt1A;  // offset in the low word, segment in the high word
extern "C" __attribute__((noreturn)) void LaunchProgram(void);

inline uint8_t RegAh() { return uint8_t(g_IntRegs.eax >> 8); }
inline uint8_t RegAl() { return uint8_t(g_IntRegs.eax); }
inline uint16_t RegBx() { return uint16_t(g_IntRegs.ebx); }
inline uint16_t RegCx() { return uint16_t(g_IntRegs.ecx); }
inline uint16_t RegDx() { return uint16_t(g_IntRegs.edx); }
inline uint16_t RegSi() { return uint16_t(g_IntRegs.esi); }
inline uint16_t RegDi() { return uint16_t(g_IntRegs.edi); }
inline void SetAx(uint16_t v) { g_IntRegs.eax = (g_IntRegs.eax & 0xFFFF0000u) | v; }
inline void SetBx(uint16_t v) { g_IntRegs.ebx = (g_IntRegs.ebx & 0xFFFF0000u) | v; }
inline void SetCx(uint16_t v) { g_IntRegs.ecx = (g_IntRegs.ecx & 0xFFFF0000u) | v; }
inline void SetDx(uint16_t v) { g_IntRegs.edx = (g_IntRegs.edx & 0xFFFF0000u) | v; }
inline void SetAh(uint8_t v) { SetAx(uint16_t(v << 8 | RegAl())); }
#endif
