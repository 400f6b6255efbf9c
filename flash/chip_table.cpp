// The recognised flash parts in probe order, their display names, and the
// opcode set of the part found.
#include "flash/spi_flash.h"

//                                            WREN  WRDI  RDSR  WRSR  READ  PP    SE    CE    RDID
const ChipTableRow g_ChipTable[CHIP_TABLE_ROWS] = {
    {1, {0x06, 0x04, 0x05, 0x01, 0x03, 0x02, 0x52, 0x62, 0x15, {0}}, 0x631F},  // AT25F2048
    {3, {0x06, 0x04, 0x05, 0x01, 0x03, 0x02, 0x20, 0xC7, 0xAB, {0}}, 0x1212},  // Winbond
    {5, {0x06, 0x04, 0x05, 0x01, 0x03, 0x02, 0xD8, 0xC7, 0xAB, {0}}, 0x7D9D},  // PM25LV020
    {6, {0x06, 0x04, 0x05, 0x01, 0x03, 0x02, 0xD8, 0xC7, 0x90, {0}}, 0x119D},  // PM25LD020C
};

const char* const g_ChipNames[CHIP_NAME_COUNT] = {"Unknown", "AT25F2048", "Unknown", "Winbond",
                                                  "Unknown", "PM25LV020", "PM25LD020C"};

SpiCmdSet g_CurCmdSet;
