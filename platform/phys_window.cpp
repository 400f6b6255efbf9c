// The physical memory window: a descriptor table of four 16-bit segments and
// the state of the current access. The switch itself is the machine layer's
// (MachWindowReadD/MachWindowWriteD); this file holds what it works on.
#include "platform/phys_window.h"

#include "machine/machine.h"

// Descriptor bytes: limit 15:0, base 15:0, base 23:16, access, flags|limit 19:16, base 31:24.
uint8_t g_Gdt[4 * 8] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // null
    0xFF, 0xFF, 0x00, 0x00, 0x00, 0x92, 0x0F, 0x00,  // SEL_WINDOW: data, read/write
    0xFF, 0xFF, 0x00, 0x00, 0x00, 0x9A, 0x0F, 0x00,  // SEL_CODE: code, execute/read
    0xFF, 0xFF, 0x00, 0x00, 0x00, 0x92, 0x0F, 0x00,  // SEL_DATA: data, read/write
};
GdtPointer g_GdtPtr = {0x001F, 0};
uint32_t g_PhysBase;
uint32_t g_PhysOffset;
uint32_t g_PhysParked;

static void SetDescriptorBase(uint16_t selector, uint32_t base) {
    uint8_t* d = g_Gdt + selector;
    d[2] = uint8_t(base);
    d[3] = uint8_t(base >> 8);
    d[4] = uint8_t(base >> 16);
    d[7] = uint8_t(base >> 24);
}

void PrepareGdt(void) {
    SetDescriptorBase(SEL_CODE, uint32_t(MachCodeSegment()) * 16);
    SetDescriptorBase(SEL_DATA, uint32_t(MachDataSegment()) * 16);
    g_GdtPtr.base = uint32_t(MachDataSegment()) * 16 + MachNearOffset(g_Gdt);
}

void StoreWindowBase(void) { SetDescriptorBase(SEL_WINDOW, g_PhysBase + g_PhysOffset); }

uint32_t PhysReadD(uint32_t offset) {
    g_PhysOffset = offset;
    return MachWindowReadD();
}

void PhysWriteD(uint32_t offset, uint32_t value) {
    g_PhysOffset = offset;
    MachWindowWriteD(value);
}

uint32_t InPortD(uint32_t port) { return MachInD(uint16_t(port)); }
void OutPortD(uint32_t port, uint32_t value) { MachOutD(uint16_t(port), value); }
