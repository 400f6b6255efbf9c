// The configuration block's defaults (/x, /p) and the one procedure that
// writes a block into the flash and verifies it.
#include <stdio.h>
#include <string.h>

#include "config/config_block.h"
#include "config/config_ops.h"
#include "flash/flash_range.h"
#include "platform/adapters.h"

static void StoreFullResetHeader(uint8_t* block) {
    memset(block, 0xFF, CONFIG_BLOCK_SIZE);
    memcpy(block + SIG_STR_OFFSET, BLOCK_SIGNATURE, SIG_STR_WIDTH);
    block[0x04] = 0x00;
    block[0x05] = 0x01;
    block[0x06] = 0x00;  // header word 0x0000
    block[0x07] = 0x00;
    memcpy(block + 0x08, "100 ", 4);
    block[0x0C] = 0x00;
    block[0x0D] = 0x04;
    block[0x18] = 0x08;
    block[0x19] = 0x00;
}

// hba_flag and the three names; only the bytes of each zero-terminated copy
// change, so the bytes behind a name's zero keep what they held.
static void StoreDefaultFields(uint8_t* block) {
    block[HBA_FLAG_OFFSET + 0] = uint8_t(DEFAULT_HBA_FLAG);
    block[HBA_FLAG_OFFSET + 1] = uint8_t(DEFAULT_HBA_FLAG >> 8);
    block[HBA_FLAG_OFFSET + 2] = uint8_t(DEFAULT_HBA_FLAG >> 16);
    block[HBA_FLAG_OFFSET + 3] = uint8_t(DEFAULT_HBA_FLAG >> 24);
    memcpy(block + VEN_STR_OFFSET, DEFAULT_VEN_STR, sizeof DEFAULT_VEN_STR);
    memcpy(block + VEN_STR_LONG_OFFSET, DEFAULT_VEN_STR_LONG, sizeof DEFAULT_VEN_STR_LONG);
    snprintf((char*)block + DEV_STR_OFFSET, DEV_STR_WIDTH, DEV_STR_FORMAT, (unsigned)g_CurAdapter->deviceId);
}

uint8_t UpdateConfigBlock(uint8_t fullReset) {
    ConfigBlock block;
    if (fullReset) {
        StoreFullResetHeader(block);
    } else if (!ReadRom(CONFIG_OFFSET, block, CONFIG_BLOCK_SIZE)) {
        printf("Failed to read!!\n");
        return 0;
    }
    StoreDefaultFields(block);
    return CommitConfigBlock(block);
}

uint8_t CommitConfigBlock(uint8_t* block) {
    block[CHK_SUM_OFFSET] = NegSum8(block, CHK_SUM_OFFSET);
    if (!EraseSector(CONFIG_OFFSET & ~(SECTOR_SIZE - 1))) {
        printf("Failed to erase!!\n");
        return 0;
    }
    if (!WriteRom(CONFIG_OFFSET, block, CONFIG_BLOCK_SIZE)) {
        printf("Failed to write!!\n");
        return 0;
    }
    ConfigBlock readBack;
    if (!ReadRom(CONFIG_OFFSET, readBack, CONFIG_BLOCK_SIZE)) {
        printf("Failed to read!!\n");
        return 0;
    }
    for (unsigned i = 0; i < CONFIG_BLOCK_SIZE; ++i) {
        if (block[i] != readBack[i]) {
            printf("\nFailed to verify at 0x%lX, expected[%X] value[%X]", (unsigned long)(CONFIG_OFFSET + i),
                   (unsigned)block[i], (unsigned)readBack[i]);
            return 0;
        }
    }
    return 1;
}
