// The SPI flash command layer: chip table, identified opcode set, and the
// operations bound into slots 10-18 of every FlashOps table.
#pragma once

#include <stdint.h>

#include "flash/status_register_bits.h"

struct SpiCmdSet {
    uint8_t WREN;
    uint8_t WRDI;
    uint8_t RDSR;
    uint8_t WRSR;
    uint8_t READ;
    uint8_t PP;
    uint8_t SE;
    uint8_t CE;
    uint8_t RDID;
    uint8_t reserved[7];
};

// One recognised flash part: everything the program knows of it. The type
// code is what SPI_Identify reports in its high byte (0 is no part); the codes
// are the adapters' own numbering of their parts, which is why they have gaps.
struct ChipTableRow {
    uint8_t type;
    SpiCmdSet cmds;
    uint16_t identifier;  // the two bytes the part answers RDID with, first in bits 7:0
    const char* name;     // on the "Current:" line
};

// The rows of g_ChipTable; a count that does not match its rows does not compile.
const unsigned CHIP_TABLE_ROWS = 4;

extern const ChipTableRow g_ChipTable[CHIP_TABLE_ROWS];
extern SpiCmdSet g_CurCmdSet;

// The name of the part of this type code; "Unknown" for a code no row has.
const char* ChipName(uint8_t type);

uint16_t SPI_Identify(void);
uint8_t SPI_ReadSR(uint8_t* status);
uint8_t SPI_PollSR(uint8_t mask, uint8_t value, uint32_t maxPolls);
uint8_t SPI_WriteEN(void);
uint8_t SPI_WriteSR(uint8_t value);
uint8_t SPI_UnProtected(void);
uint8_t SPI_Read(uint32_t address, uint8_t* buffer, uint8_t length);
uint8_t SPI_Write(uint32_t address, const uint8_t* buffer, uint8_t length);
uint8_t SPI_SecErase(uint32_t address);
