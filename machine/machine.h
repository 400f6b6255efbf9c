// The machine layer: every primitive through which the system code reaches the
// PC. Each program links one implementation: machine/dos (the real thing, BIOS
// calls, IN/OUT, the protected-mode switch), machine/uefi (the firmware's root
// bridges under the UEFI Shell), machine/linux (the PCI bus of a running Linux
// through sysfs) and machine/bench (the simulated PC of the virtual bench).
// Nothing above this header knows which one it runs on.
//
// Freestanding: <stdint.h> only.
#pragma once

#include <stdint.h>

// Registers returned by a PCI BIOS call (INT 1Ah, AH = B1h). The system code
// judges carry and AH itself; the layer only reports them.
struct PciBiosRegs {
    uint8_t carry;  // carry flag after the call: 1 set, 0 clear
    uint8_t ah;     // status
    uint8_t bh;     // find device: bus number
    uint8_t bl;     // find device: device/function number
    uint16_t cx;    // read configuration word: the word read
    // Find device: which of the machine's host bridges (PCI root bridges,
    // each with its segment) the function lies behind; 0 where the machine
    // reaches all of PCI through one.
    uint16_t hostBridge;
};

// INT 1Ah AX=B102h: CX=deviceId, DX=vendorId, SI=index.
void MachPciFindDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index, PciBiosRegs* out);
// INT 1Ah AX=B109h: BX=busDevFunc, DI=offset; the word comes back in out->cx.
void MachPciReadConfigWord(uint16_t busDevFunc, uint16_t offset, PciBiosRegs* out);
// Configuration reads, port I/O and the memory window go through this host
// bridge (a find-device answer's hostBridge) from now on: a function's
// registers answer only behind the bridge it lies behind. Nothing to do
// where there is one.
void MachUseHostBridge(uint16_t hostBridge);

// Port I/O: single IN or OUT instructions, nothing else.
uint8_t MachInB(uint16_t port);
void MachOutB(uint16_t port, uint8_t value);
uint32_t MachInD(uint16_t port);
void MachOutD(uint16_t port, uint32_t value);

// A real-mode dword read at segment:offset (the A20 test reads 0000:0000 and
// FFFF:0010, which is linear 0x100000 when the A20 line is enabled).
uint32_t MachReadRealD(uint16_t segment, uint16_t offset);

// Processor facilities.
uint16_t MachReadMsw(void);    // SMSW
void MachDisableInterrupts(void);  // CLI
void MachEnableInterrupts(void);   // STI
uint16_t MachCodeSegment(void);    // CS of the program
uint16_t MachDataSegment(void);    // DS (= SS) of the program
uint16_t MachNearOffset(const void* p);  // offset of a static object in the data segment

// One complete round trip through the physical memory window: interrupts off,
// StoreWindowBase() (platform/phys_window.h) for g_PhysBase + g_PhysOffset,
// LGDT g_GdtPtr, into 16-bit protected mode, one dword moved at offset 0 of
// SEL_WINDOW, back to real mode with PG cleared and CR3 zeroed, interrupts on.
uint32_t MachWindowReadD(void);
void MachWindowWriteD(uint32_t value);

// Video BIOS (INT 10h) and the BIOS data area, page 0.
uint16_t MachVideoGetCursorShape(void);              // function 03h, CX
void MachVideoSetCursorShape(uint16_t shape);        // function 01h, CX
void MachVideoSetCursorPos(uint8_t column, uint8_t row);  // function 02h, DL/DH
void MachBdaCursorPos(uint8_t* column, uint8_t* row);     // bytes 0040:0050 and 0040:0051

// The operating system's clock, read in two steps like DOS INT 21h 2Ah and 2Ch.
struct MachDate {
    uint16_t year;
    uint8_t month;      // 1-12
    uint8_t day;        // 1-31
    uint8_t dayOfWeek;  // 0-6, 0 = Sunday
};
struct MachTime {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t hundredths;
};
void MachGetDate(MachDate* date);
void MachGetTime(MachTime* time);

// A stopwatch for the waits that mean a time (the flash part's write cycles,
// the controller's commands). Each target measures with its own clock: DOS the
// BIOS timer tick count in the BIOS data area, UEFI the processor's time-stamp
// counter calibrated against the boot services' Stall, the host the simulated
// PC's virtual clock, Linux the monotonic clock. Passed answers 1 only once at
// least MILLISECONDS have really passed since Start marked the watch, however
// coarse the clock (on DOS a tick is 55 ms, so it may answer up to two ticks
// late); a clock that goes round (the BIOS count at midnight) is followed.
struct MachStopwatch {
    uint64_t mark;  // the target's own reading of its clock at the start
};
void MachStopwatchStart(MachStopwatch* watch);
uint8_t MachStopwatchPassed(const MachStopwatch* watch, uint32_t milliseconds);
