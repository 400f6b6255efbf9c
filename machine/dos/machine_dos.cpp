// machine/machine.h on a real PC under DOS: BIOS calls, port instructions and
// segment registers. The physical memory window is in window_switch.cpp.
#include "machine/machine.h"

#include "machine/dos/dos_calls.h"

// PCI BIOS calls return carry and AH exactly as the BIOS left them; the
// carry goes through memory because the call binds most registers.
void MachPciFindDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index, PciBiosRegs* out) {
    uint16_t ax = 0xB102;
    uint16_t bx;
    uint8_t carry;
    asm volatile("int $0x1a\n\t"
                 "setc %[carry]"
                 : "+a"(ax), "=b"(bx), [carry] "=m"(carry), "+c"(deviceId), "+d"(vendorId), "+S"(index)
                 :
                 : "cc", "memory", "edi");
    out->carry = carry;
    out->ah = uint8_t(ax >> 8);
    out->bh = uint8_t(bx >> 8);
    out->bl = uint8_t(bx);
    out->hostBridge = 0;
}

void MachPciReadConfigWord(uint16_t busDevFunc, uint16_t offset, PciBiosRegs* out) {
    uint16_t ax = 0xB109;
    uint16_t cx;
    uint8_t carry;
    asm volatile("int $0x1a\n\t"
                 "setc %[carry]"
                 : "+a"(ax), "=c"(cx), [carry] "=m"(carry), "+b"(busDevFunc), "+D"(offset)
                 :
                 : "cc", "memory", "edx", "esi");
    out->carry = carry;
    out->ah = uint8_t(ax >> 8);
    out->cx = cx;
}

// The PCI BIOS reaches every bus itself.
void MachUseHostBridge(uint16_t) {}

uint8_t MachInB(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void MachOutB(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port)); }

uint32_t MachInD(uint16_t port) {
    uint32_t value;
    asm volatile("inl %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void MachOutD(uint16_t port, uint32_t value) { asm volatile("outl %0, %w1" : : "a"(value), "Nd"(port)); }

// A far read through ES; the compiler expects ES = DS, so ES is put back.
uint32_t MachReadRealD(uint16_t segment, uint16_t offset) {
    uint32_t value;
    asm volatile("pushw %%es\n\t"
                 "movw %w1, %%es\n\t"
                 "movl %%es:(%%bx), %0\n\t"
                 "popw %%es"
                 : "=r"(value)
                 : "r"(segment), "b"(offset)
                 : "memory");
    return value;
}

uint16_t MachReadMsw(void) {
    uint16_t msw;
    asm volatile("smsw %0" : "=r"(msw));
    return msw;
}

void MachDisableInterrupts(void) { asm volatile("cli" : : : "memory"); }
void MachEnableInterrupts(void) { asm volatile("sti" : : : "memory"); }

uint16_t MachCodeSegment(void) {
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    return cs;
}

uint16_t MachDataSegment(void) {
    uint16_t ds;
    asm("movw %%ds, %0" : "=r"(ds));
    return ds;
}

uint16_t MachNearOffset(const void* p) { return DosOffset(p); }

// One video BIOS call on page 0 (BH = 0) with AX, CX and DX in; returns CX as
// the BIOS left it. Some video BIOSes destroy BP, so it is saved.
static uint16_t VideoBios(uint16_t ax, uint16_t cx, uint16_t dx) {
    asm volatile("pushl %%ebp\n\t"
                 "int $0x10\n\t"
                 "popl %%ebp"
                 : "+a"(ax), "+c"(cx), "+d"(dx)
                 : "b"(uint16_t(0))
                 : "cc", "esi", "edi", "memory");
    return cx;
}

uint16_t MachVideoGetCursorShape(void) { return VideoBios(0x0300, 0, 0); }

void MachVideoSetCursorShape(uint16_t shape) { VideoBios(0x0100, shape, 0); }

void MachVideoSetCursorPos(uint8_t column, uint8_t row) { VideoBios(0x0200, 0, uint16_t(row << 8 | column)); }

void MachBdaCursorPos(uint8_t* column, uint8_t* row) {
    const uint16_t position = uint16_t(MachReadRealD(0x0040, 0x0050));
    *column = uint8_t(position);
    *row = uint8_t(position >> 8);
}

void MachGetDate(MachDate* date) {
    DosRegs regs = {0x2A00, 0, 0, 0};
    DosCall(&regs);
    date->year = regs.cx;
    date->month = uint8_t(regs.dx >> 8);
    date->day = uint8_t(regs.dx);
    date->dayOfWeek = uint8_t(regs.ax);
}

void MachGetTime(MachTime* time) {
    DosRegs regs = {0x2C00, 0, 0, 0};
    DosCall(&regs);
    time->hour = uint8_t(regs.cx >> 8);
    time->minute = uint8_t(regs.cx);
    time->second = uint8_t(regs.dx >> 8);
    time->hundredths = uint8_t(regs.dx);
}
