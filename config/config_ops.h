// The configuration block operations of /x, /p, /m and /mv.
#pragma once

#include <stdint.h>

const unsigned CONFIG_BLOCK_SIZE = 256;
typedef uint8_t ConfigBlock[CONFIG_BLOCK_SIZE];

uint8_t UpdateConfigBlock(uint8_t fullReset);
uint8_t CommitConfigBlock(uint8_t* block);
uint8_t UpdateSerialNumber(void);
uint8_t UpdateVendorNames(void);
