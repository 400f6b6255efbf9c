// Placeholder so the tree links while the flash stack is written; replaced by
// the real flash/ sources.
#include "flash/flash_ops.h"
#include "flash/flash_range.h"
#include "flash/spi_flash.h"

const ChipTableRow g_ChipTable[CHIP_TABLE_ROWS] = {};
const char* const g_ChipNames[CHIP_NAME_COUNT] = {"Unknown", "AT25F2048", "Unknown", "Winbond",
                                                  "Unknown", "PM25LV020", "PM25LD020C"};
SpiCmdSet g_CurCmdSet;
void BindIoFlashOps(FlashOps* ops) { *ops = FlashOps{}; }
void BindMmioFlashOps(FlashOps* ops) { *ops = FlashOps{}; }
uint8_t ReadRom(uint32_t, uint8_t*, uint32_t) { return 0; }
uint8_t WriteRom(uint32_t, const uint8_t*, uint32_t) { return 0; }
uint8_t EraseSector(uint32_t) { return 0; }
uint8_t EraseAll(void) { return 0; }
uint8_t Sum8(const uint8_t*, uint32_t) { return 0; }
uint8_t NegSum8(const uint8_t*, uint32_t) { return 0; }
