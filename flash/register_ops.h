// Register slots 0-9 of the two controller kinds, bound into FlashOps by
// BindIoFlashOps and BindMmioFlashOps.
#pragma once

#include <stdint.h>

#include "flash/flash_ops.h"

// I/O kind: three registers in port space above the adapter's base.
const uint32_t IO_CTRL_REG = 0x10;
const uint32_t IO_CMD_REG = 0x14;
const uint32_t IO_DATA_REG = 0x18;
const uint32_t IO_CTRL_BIT29 = 0x20000000;  // written before every command
const uint32_t IO_CTRL_GO = 0x00100000;     // starts a command; reads 1 while it runs

// Memory kind: four registers in physical memory above the adapter's base.
const uint32_t MM_CTRL_REG = 0xC800;
const uint32_t MM_ADDR_REG = 0xC804;
const uint32_t MM_WDATA_REG = 0xC808;
const uint32_t MM_RDATA_REG = 0xC80C;
const uint32_t MM_CTRL_GO = 0x00000001;  // starts a command; reads 1 while it runs

const uint32_t FLASH_ADDRESS_MASK = 0x3FFFF;  // address bits the controllers take

// Reads the current adapter's control register, at most maxPolls times, until
// goBit reads 0: 1 when it did, 0 when the command is still running.
uint8_t WaitGoBitClear(uint32_t goBit, uint32_t maxPolls);

void BindIoRegisterOps(FlashOps* ops);
void BindMmioRegisterOps(FlashOps* ops);
void BindSpiOps(FlashOps* ops);
