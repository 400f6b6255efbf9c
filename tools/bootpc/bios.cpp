/*
 * Wraps port access, copies between segments and firmware interrupts in small inline assembly
 * functions. FarDword and SetFarDword go through FarCopy, using a local variable in segment 0 as
 * the near end. The firmware calls hand over their packets and tables as 16-bit offsets, so the
 * stack these lie on has to be within segment 0's 64 KiB. Services that can fail store the carry
 * flag right after the interrupt, before another instruction can change it.
 */
#include "tools/bootpc/bios.h"

uint8_t InB(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void OutB(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

// DS and ES back to 0 afterwards, as the compiled code expects.
void FarCopy(uint16_t toSegment, uint16_t toOffset, uint16_t fromSegment, uint16_t fromOffset, uint16_t count) {
    // Both segments arrive in registers, so loading them needs no memory access once DS has
    // changed. The offsets are 16 bits and the copy runs upwards; a count of 0 copies nothing.
    asm volatile("pushw %%ds\n\t"
                 "pushw %%es\n\t"
                 "movw %w3, %%es\n\t"
                 "movw %w4, %%ds\n\t"
                 "rep movsb\n\t"
                 "popw %%es\n\t"
                 "popw %%ds"
                 : "+D"(toOffset), "+S"(fromOffset), "+c"(count)
                 : "r"(toSegment), "r"(fromSegment)
                 : "memory");
}

uint32_t FarDword(uint16_t segment, uint16_t offset) {
    uint32_t value;
    FarCopy(0, LoaderOffset(&value), segment, offset, 4);
    return value;
}

void SetFarDword(uint16_t segment, uint16_t offset, uint32_t value) {
    FarCopy(segment, offset, 0, LoaderOffset(&value), 4);
}

namespace {

// The firmware fixes this layout: 16 bytes without padding, the size that ReadSector puts in the
// first one. The order and widths of the fields must stay.
struct DiskAddressPacket {
    uint8_t size;
    uint8_t zero;
    uint16_t sectors;
    uint16_t offset;
    uint16_t segment;
    uint32_t sectorLow;
    uint32_t sectorHigh;
};

// A descriptor as INT 15h AH=87h takes it: a 64 KiB data segment at a 32-bit base.
struct MoveDescriptor {
    uint16_t limit;
    uint16_t base15;
    uint8_t base23;
    uint8_t access;
    uint8_t flags;
    uint8_t base31;
};

// The base is scattered over three fields: 0x12345678 becomes base15 0x5678, base23 0x34 and
// base31 0x12. Access 0x93 is a present, writable data segment.
MoveDescriptor MoveSegment(uint32_t base) {
    return {0xFFFF, uint16_t(base), uint8_t(base >> 16), 0x93, 0, uint8_t(base >> 24)};
}

}  // namespace

uint8_t ReadSector(uint8_t drive, uint32_t sector, uint16_t segment, uint16_t offset) {
    DiskAddressPacket packet = {0x10, 0, 1, offset, segment, sector, 0};
    uint16_t ax = 0x4200;
    uint8_t carry;
    // The clobber list names registers the firmware may change, so the compiler keeps nothing in
    // them across the call.
    asm volatile("int $0x13\n\t"
                 "setc %[carry]"
                 : "+a"(ax), [carry] "=m"(carry)
                 : "d"(uint16_t(drive)), "S"(LoaderOffset(&packet))
                 : "cc", "memory", "ebx", "ecx", "edi");
    // Success takes both a clear carry and a zero status in AH.
    return carry == 0 && (ax >> 8) == 0;
}

uint8_t MoveExtendedMemory(uint32_t from, uint32_t to, uint32_t bytes) {
    // The service takes six descriptors. The caller fills only the source in entry 2 and the
    // destination in entry 3; the others start as zeros and are the firmware's to use.
    MoveDescriptor table[6] = {};
    table[2] = MoveSegment(from);
    table[3] = MoveSegment(to);
    uint16_t ax = 0x8700;
    uint8_t carry;
    asm volatile("int $0x15\n\t"
                 "setc %[carry]"
                 : "+a"(ax), [carry] "=m"(carry)
                 : "c"(uint16_t(bytes / 2)), "S"(LoaderOffset(table))
                 : "cc", "memory", "ebx", "edx", "edi");
    return carry == 0 && (ax >> 8) == 0;
}

uint8_t FirmwarePciBiosPresent(void) {
    uint32_t eax = 0xB101;
    // Starts at 0, so the signature tested below can only come from the firmware; an interrupt
    // that merely returns with carry clear does not pass.
    uint32_t edx = 0;
    uint8_t carry;
    asm volatile("int $0x1a\n\t"
                 "setc %[carry]"
                 : "+a"(eax), "+d"(edx), [carry] "=m"(carry)
                 :
                 : "cc", "memory", "ebx", "ecx", "esi", "edi");
    return carry == 0 && ((eax >> 8) & 0xFF) == 0 && edx == 0x20494350;  // "PCI "
}

void ReadRtc(RtcDateTime* out) {
    uint16_t ax = 0x0400;
    uint16_t cx = 0;
    uint16_t dx = 0;
    asm volatile("int $0x1a" : "+a"(ax), "+c"(cx), "+d"(dx) : : "cc", "memory", "ebx", "esi", "edi");
    // Each register holds two BCD values: CX 0x2024 splits into century 0x20 and year 0x24.
    out->century = uint8_t(cx >> 8);
    out->year = uint8_t(cx);
    out->month = uint8_t(dx >> 8);
    out->day = uint8_t(dx);
    // All three are loaded again because the first call changed them; a date left in CX or DX
    // would pass for a time if the clock did not answer.
    ax = 0x0200;
    cx = 0;
    dx = 0;
    asm volatile("int $0x1a" : "+a"(ax), "+c"(cx), "+d"(dx) : : "cc", "memory", "ebx", "esi", "edi");
    out->hour = uint8_t(cx >> 8);
    out->minute = uint8_t(cx);
    out->second = uint8_t(dx >> 8);
}

uint16_t ConventionalKib(void) {
    uint16_t ax;
    asm volatile("int $0x12" : "=a"(ax) : : "cc", "memory");
    return ax;
}
