// The read command: copies the whole flash into a file, chunk by chunk, each
// chunk on disk before the next flash read.
#include <stdio.h>

#include "console/console.h"
#include "flash/flash_range.h"
#include "image/image_commands.h"
#include "image/transfer_failure.h"

static const double PERCENT_PER_BYTE = 100.0 / FLASH_SIZE;  // exact in double precision

static uint8_t ReadImage(FILE* file, const char* name) {
    printf("Writing %ld bytes into file %s: ", (long)FLASH_SIZE, name);
    ProgressLine line;
    ProgressBegin(&line);
    for (uint32_t offset = 0; offset < FLASH_SIZE; offset += CHUNK_SIZE) {
        uint8_t chunk[CHUNK_SIZE];
        if (!ReadRom(offset, chunk, CHUNK_SIZE))
            return EndTransferWithFailure(&line, "\nFailed to read flash, offset = 0x%lX\n", offset);
        // A full disk must not pass for a complete backup.
        if (fwrite(chunk, 1, CHUNK_SIZE, file) != CHUNK_SIZE || fflush(file) != 0)
            return EndTransferWithFailure(&line, "\nFailed to write file, offset = 0x%lX\n", offset);
        ProgressShow(&line, offset * PERCENT_PER_BYTE);
    }
    ProgressEnd(&line);
    printf("\nRead flash OK\n");
    return 1;
}

uint8_t ReadFlashToFile(const char* name) {
    FILE* file = fopen(name, "wb");
    if (!file) {
        // Without this line the operator would not learn that no backup was made.
        printf("Failed to create file %s\n", name);
        return 0;
    }
    const uint8_t ok = ReadImage(file, name);
    fclose(file);
    return ok;
}
