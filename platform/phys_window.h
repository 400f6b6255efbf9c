// Port I/O and the physical memory window (one dword per protected-mode trip).
#pragma once

#include <stdint.h>

const uint16_t SEL_WINDOW = 0x08;
const uint16_t SEL_CODE = 0x10;
const uint16_t SEL_DATA = 0x18;

// Image of the descriptor-table register: limit, then the linear base of g_Gdt.
struct __attribute__((packed)) GdtPointer {
    uint16_t limit;
    uint32_t base;
};

extern uint8_t g_Gdt[4 * 8];
extern GdtPointer g_GdtPtr;
extern uint32_t g_PhysBase;
extern uint32_t g_PhysOffset;
extern uint32_t g_PhysParked;  // the dword read, kept while real mode returns

void PrepareGdt(void);
// Writes g_PhysBase + g_PhysOffset (32-bit sum) into the base of SEL_WINDOW.
// Called by the machine layer inside each window access, interrupts off.
void StoreWindowBase(void);

uint32_t PhysReadD(uint32_t offset);
void PhysWriteD(uint32_t offset, uint32_t value);
uint32_t InPortD(uint32_t port);
void OutPortD(uint32_t port, uint32_t value);
