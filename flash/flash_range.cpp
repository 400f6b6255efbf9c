// Range access to the selected adapter's flash, one 4-byte unit per SPI
// transfer, and the 8-bit sums behind every checksum.
#include <stdio.h>
#include <string.h>

#include "flash/flash_range.h"
#include "flash/spi_flash.h"
#include "platform/adapters.h"

const uint32_t UNIT_SIZE = 4;

// Every caller moves whole units; a ragged length is refused before any
// transfer so that no byte past the end is read into or taken from buf.
static uint8_t WholeUnits(uint32_t len, const char* what) {
    if (len % UNIT_SIZE == 0) return 1;
    printf("Failed to %s ROM: length 0x%lX is not a multiple of 4\n", what, (unsigned long)len);
    return 0;
}

uint8_t ReadRom(uint32_t addr, uint8_t* buf, uint32_t len) {
    if (!WholeUnits(len, "read")) return 0;
    for (uint32_t offset = 0; offset < len; offset += UNIT_SIZE) {
        uint8_t unit[UNIT_SIZE];
        if (!g_CurAdapter->ops.SPI_Read(addr + offset, unit, UNIT_SIZE)) {
            printf("Failed to read ROM on addr=0x%lX\n", (unsigned long)(addr + offset));
            return 0;
        }
        memcpy(buf + offset, unit, UNIT_SIZE);
    }
    return 1;
}

uint8_t WriteRom(uint32_t addr, const uint8_t* buf, uint32_t len) {
    if (!WholeUnits(len, "write")) return 0;
    for (uint32_t offset = 0; offset < len; offset += UNIT_SIZE) {
        uint8_t unit[UNIT_SIZE];
        memcpy(unit, buf + offset, UNIT_SIZE);
        if (!g_CurAdapter->ops.SPI_Write(addr + offset, unit, UNIT_SIZE)) {
            printf("Failed to write ROM on addr=0x%lX\n", (unsigned long)(addr + offset));
            return 0;
        }
    }
    return 1;
}

uint8_t EraseSector(uint32_t addr) { return g_CurAdapter->ops.SPI_SecErase(addr); }

uint8_t EraseAll(void) {
    for (uint32_t sector = 0; sector < FLASH_SIZE; sector += SECTOR_SIZE)
        if (!EraseSector(sector)) return 0;
    return 1;
}

uint8_t Sum8(const uint8_t* data, uint32_t len) {
    uint8_t sum = 0;
    for (uint32_t i = 0; i < len; ++i) sum = uint8_t(sum + data[i]);
    return sum;
}

uint8_t NegSum8(const uint8_t* data, uint32_t len) { return uint8_t(0x100 - Sum8(data, len)); }
