// The SPI flash command layer: chip table, identified opcode set, and the
// operations bound into slots 10-18 of every FlashOps table.
#pragma once

#include <stdint.h>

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

struct ChipTableRow {
    uint8_t type;
    SpiCmdSet cmds;
    uint16_t identifier;
};

const unsigned CHIP_TABLE_ROWS = 4;
const unsigned CHIP_NAME_COUNT = 7;
const uint8_t SR_PROTECT_MASK = 0x8C;

extern const ChipTableRow g_ChipTable[CHIP_TABLE_ROWS];
extern const char* const g_ChipNames[CHIP_NAME_COUNT];
extern SpiCmdSet g_CurCmdSet;

uint16_t SPI_Identify(void);
uint8_t SPI_ReadSR(uint8_t* status);
uint8_t SPI_PollSR(uint8_t mask, uint8_t value, uint32_t maxPolls);
uint8_t SPI_WriteEN(void);
uint8_t SPI_WriteSR(uint8_t value);
uint8_t SPI_UnProtected(void);
uint8_t SPI_Read(uint32_t address, uint8_t* buffer, uint8_t length);
uint8_t SPI_Write(uint32_t address, const uint8_t* buffer, uint8_t length);
uint8_t SPI_SecErase(uint32_t address);
