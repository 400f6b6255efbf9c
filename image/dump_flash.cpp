// The dump command: 256 bytes of the flash with the flash status register.
#include <stdio.h>

#include "console/console.h"
#include "flash/flash_range.h"
#include "image/image_commands.h"
#include "platform/adapters.h"

static const uint32_t DUMP_SIZE = 256;

uint8_t DumpFlash(uint32_t position) {
    if (position > CONFIG_OFFSET) {
        printf("Invalid Position, valid: 0x0 - 0x3FF00\n");
        return 0;
    }
    uint8_t status = 0;
    // A failed status read prints its message and leaves the byte at 0; the
    // dump goes on, but the job is not done.
    const uint8_t statusRead = g_CurAdapter->ops.SPI_ReadSR(&status);
    printf("Print flash content at 0x%lX, status register 0x%X\n", (unsigned long)position, (unsigned)status);
    uint8_t buffer[DUMP_SIZE];
    if (!ReadRom(position, buffer, DUMP_SIZE)) return 0;
    HexDump(buffer, DUMP_SIZE);
    return statusRead;
}
