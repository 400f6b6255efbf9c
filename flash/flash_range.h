// Range access to the selected adapter's flash in 4-byte units, and the sums
// behind every checksum of the system.
#pragma once

#include <stdint.h>

const uint32_t FLASH_SIZE = 0x40000;
const uint32_t SECTOR_SIZE = 0x10000;
const uint32_t CONFIG_OFFSET = 0x3FF00;

uint8_t ReadRom(uint32_t addr, uint8_t* buf, uint32_t len);
uint8_t WriteRom(uint32_t addr, const uint8_t* buf, uint32_t len);
uint8_t EraseSector(uint32_t addr);
uint8_t EraseAll(void);
uint8_t Sum8(const uint8_t* data, uint32_t len);
uint8_t NegSum8(const uint8_t* data, uint32_t len);
