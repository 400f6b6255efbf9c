// Layout of the 256-byte configuration block at CONFIG_OFFSET: field offsets,
// widths and the default values that a full reset stores.
#pragma once

#include <stdint.h>

const unsigned SIG_STR_OFFSET = 0x00;
const unsigned SIG_STR_WIDTH = 4;
const unsigned HBA_FLAG_OFFSET = 0x10;
const unsigned SERIAL_NUM_OFFSET = 0x24;
const unsigned SERIAL_NUM_WIDTH = 16;
const unsigned SAS_ADDR_OFFSET = 0x38;
const unsigned SAS_ADDR_WIDTH = 8;
const unsigned SAS_ADDR_SLOTS = 8;
const unsigned VEN_STR_OFFSET = 0xB0;
const unsigned VEN_STR_WIDTH = 9;
const unsigned VEN_STR_LONG_OFFSET = 0xB9;
const unsigned VEN_STR_LONG_WIDTH = 29;
const unsigned DEV_STR_OFFSET = 0xD6;
const unsigned DEV_STR_WIDTH = 10;
const unsigned CHK_SUM_OFFSET = 0xFF;

const char BLOCK_SIGNATURE[] = "TVNS";
const uint32_t DEFAULT_HBA_FLAG = 0x000008A1;
const char DEFAULT_VEN_STR[] = "Tavon";
const char DEFAULT_VEN_STR_LONG[] = "Tavon Technology Corporation";
const char DEV_STR_FORMAT[] = "TVN-%X";
