// A hex dump in rows of 16 bytes, labelled by row number, with the printable
// bytes repeated as characters.
#include <stdio.h>

#include "console/console.h"

static const uint32_t ROW_BYTES = 16;

// Only graphic ASCII shows as itself; control bytes, the blank and bytes
// above 0x7E would disturb the columns.
static char DumpCharacter(uint8_t byte) { return byte >= 0x21 && byte <= 0x7E ? char(byte) : '.'; }

void HexDump(const uint8_t* data, uint32_t len) {
    printf("      00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  ASCII\n");
    printf("      -----------------------------------------------------------------\n");
    for (uint32_t i = 0; i < len; ++i) {
        if (i % ROW_BYTES == 0) printf(" %03X  ", (unsigned)(i / ROW_BYTES));
        printf("%02X ", data[i]);
        if ((i + 1) % 8 == 0) printf(" ");
        if ((i + 1) % ROW_BYTES == 0) {
            const uint8_t* row = data + i + 1 - ROW_BYTES;
            for (uint32_t j = 0; j < ROW_BYTES; ++j) printf("%c", DumpCharacter(row[j]));
            printf("\n");
        }
    }
}
