// The status command: writes any byte into the flash status register.
#include <stdio.h>

#include "image/image_commands.h"
#include "platform/adapters.h"

uint8_t WriteStatusRegister(uint8_t value) {
    if (!g_CurAdapter->ops.SPI_WriteEN()) return 0;
    // The line names the AT25F2048 whichever part was identified.
    printf("Writing 0x%X to ATMEL25F2048 status register\n", (unsigned)value);
    return g_CurAdapter->ops.SPI_WriteSR(value);
}
