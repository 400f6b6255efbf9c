// The loader's doors to the PC: port instructions, memory in other segments,
// the IVT, and the firmware's disk, memory-move, clock and PCI BIOS services.
#pragma once

#include <stdint.h>

uint8_t InB(uint16_t port);
void OutB(uint16_t port, uint8_t value);

// Bytes between segment:offset addresses (the loader itself lives in segment 0).
void FarCopy(uint16_t toSegment, uint16_t toOffset, uint16_t fromSegment, uint16_t fromOffset, uint16_t count);
uint32_t FarDword(uint16_t segment, uint16_t offset);
void SetFarDword(uint16_t segment, uint16_t offset, uint32_t value);
// The offset of a loader object in segment 0.
inline uint16_t LoaderOffset(const void* p) { return uint16_t(reinterpret_cast<uintptr_t>(p)); }

// INT 13h AH=42h: one sector of the drive into segment:offset; 1 on success.
uint8_t ReadSector(uint8_t drive, uint32_t sector, uint16_t segment, uint16_t offset);
// INT 15h AH=87h: bytes (even, at most 64 KiB) between physical addresses; 1 on success.
uint8_t MoveExtendedMemory(uint32_t from, uint32_t to, uint32_t bytes);
// INT 1Ah AX=B101h: the firmware's PCI BIOS answers its installation check.
uint8_t FirmwarePciBiosPresent(void);
// INT 1Ah AH=04h and AH=02h: the real-time clock in BCD (0 when it does not answer).
struct RtcDateTime {
    uint8_t century, year, month, day;
    uint8_t hour, minute, second;
};
void ReadRtc(RtcDateTime* out);
// INT 12h: kilobytes of conventional memory.
uint16_t ConventionalKib(void);
