// The recognised flash parts in probe order, and the opcode set of the part
// found. Adding a part is adding its row here (doc/adding-a-flash-part.md).
#include "flash/spi_flash.h"

//                                       WREN  WRDI  RDSR  WRSR  READ  PP    SE    CE    RDID       identifier
constexpr ChipTableRow g_ChipTable[CHIP_TABLE_ROWS] = {
    {1, {0x06, 0x04, 0x05, 0x01, 0x03, 0x02, 0x52, 0x62, 0x15, {0}}, 0x631F, "AT25F2048"},
    {3, {0x06, 0x04, 0x05, 0x01, 0x03, 0x02, 0x20, 0xC7, 0xAB, {0}}, 0x1212, "Winbond"},
    {5, {0x06, 0x04, 0x05, 0x01, 0x03, 0x02, 0xD8, 0xC7, 0xAB, {0}}, 0x7D9D, "PM25LV020"},
    {6, {0x06, 0x04, 0x05, 0x01, 0x03, 0x02, 0xD8, 0xC7, 0x90, {0}}, 0x119D, "PM25LD020C"},
};
// A CHIP_TABLE_ROWS above the rows given leaves the last row empty.
static_assert(g_ChipTable[CHIP_TABLE_ROWS - 1].type != 0);

const char* ChipName(uint8_t type) {
    for (unsigned i = 0; i < CHIP_TABLE_ROWS; ++i)
        if (type != 0 && g_ChipTable[i].type == type) return g_ChipTable[i].name;
    return "Unknown";
}

SpiCmdSet g_CurCmdSet;
