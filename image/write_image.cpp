// The write command: programs an image file into the flash from address 0,
// chunk by chunk, erasing each sector right before its first chunk and
// verifying every chunk right after programming it. With /id the PCI IDs of
// the option ROM are rewritten on the way and the image is made to sum to 0.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "app/options.h"
#include "console/console.h"
#include "flash/flash_range.h"
#include "image/image_commands.h"
#include "image/pci_id_patch.h"
#include "image/transfer_failure.h"

static const uint8_t FILL_BYTE = 0xFF;  // the erased value
static const uint32_t NO_SECTOR = 0xFFFFFFFFu;

// Opens the image after the checks that must pass before the flash is
// touched. On success *length is the file size rounded up to whole units.
static FILE* OpenImage(const char* name, uint32_t* length) {
    struct stat info;
    if (stat(name, &info) != 0) {
        printf("Failed to find file\n");
        return 0;
    }
    FILE* file = S_ISDIR(info.st_mode) ? 0 : fopen(name, "rb");
    if (!file) {
        printf("Failed to open file %s\n", name);
        return 0;
    }
    // Addresses past the flash reach it again from its start, where they
    // would overwrite the beginning of the image.
    if (info.st_size > (long)FLASH_SIZE) {
        printf("Image of %ld bytes exceeds the flash size of %ld bytes\n", (long)info.st_size, (long)FLASH_SIZE);
        fclose(file);
        return 0;
    }
    *length = (uint32_t(info.st_size) + 3) & ~uint32_t(3);
    return file;
}

// Reads n bytes of the image; the bytes past the end of the file are fill.
static void ReadChunk(FILE* file, uint8_t* chunk, uint32_t n) {
    const size_t got = fread(chunk, 1, n, file);
    memset(chunk + got, FILL_BYTE, n - got);
}

static uint32_t ChunkLength(uint32_t remaining) { return remaining < CHUNK_SIZE ? remaining : CHUNK_SIZE; }

// The patch may only touch the first chunk: refuse an image whose fields lie
// beyond it. Leaves the file at its start again.
static uint8_t IdPatchFits(FILE* file, uint32_t length) {
    uint8_t chunk[CHUNK_SIZE];
    const uint32_t n = ChunkLength(length);
    ReadChunk(file, chunk, n);
    fseek(file, 0, SEEK_SET);
    const uint32_t end = PciIdPatchEnd(chunk, n);
    if (end <= n) return 1;
    printf("PCI ID fields up to 0x%lX lie outside the first chunk of 0x%lX bytes\n", (unsigned long)(end - 1),
           (unsigned long)n);
    return 0;
}

// Steps of one chunk after it was read: erase, patch, checksum, program,
// verify. runningSum is the sum of every byte programmed before.
static uint8_t WriteChunk(ProgressLine* line, uint8_t* chunk, uint32_t offset, uint32_t n, uint8_t last,
                          uint32_t* lastErased, uint8_t* runningSum) {
    const uint32_t sector = offset & ~(SECTOR_SIZE - 1);
    if (sector != *lastErased) {
        // A failed erase shows up as a failed write or verify of this chunk.
        EraseSector(sector);
        *lastErased = sector;
    }
    if (g_IdOverride.active) {
        if (offset == 0) PatchPciIds(chunk, g_IdOverride.vendorId, g_IdOverride.deviceId);
        if (last) chunk[n - 1] = 0;
        *runningSum = uint8_t(*runningSum + Sum8(chunk, n));
        if (last) chunk[n - 1] = uint8_t(0x100 - *runningSum);
    }
    if (!WriteRom(offset, chunk, n)) return EndTransferWithFailure(line, "\nFailed to write flash, offset = 0x%lX\n", offset);
    uint8_t readBack[CHUNK_SIZE];
    if (!ReadRom(offset, readBack, n)) return EndTransferWithFailure(line, "\nFailed to read flash, offset = 0x%lX\n", offset);
    for (uint32_t j = 0; j < n; ++j)
        if (chunk[j] != readBack[j]) return EndTransferWithFailure(line, "\nFailed to verify at 0x%lX\n", offset + j);
    return 1;
}

static uint8_t WriteImage(FILE* file, uint32_t length) {
    printf("Writing %ld bytes into flash: ", (long)length);
    ProgressLine line;
    ProgressBegin(&line);
    uint32_t offset = 0;
    uint32_t remaining = length;
    uint32_t lastErased = NO_SECTOR;
    uint8_t runningSum = 0;
    while (remaining != 0) {
        const uint32_t n = ChunkLength(remaining);
        remaining -= n;
        uint8_t chunk[CHUNK_SIZE];
        ReadChunk(file, chunk, n);
        if (!WriteChunk(&line, chunk, offset, n, remaining == 0, &lastErased, &runningSum)) return 0;
        offset += n;
        ProgressShow(&line, double(offset) / double(length) * 100.0);
    }
    ProgressEnd(&line);
    printf("\nWrite flash OK\n");
    return 1;
}

uint8_t WriteFlashFromFile(const char* name) {
    uint32_t length = 0;
    FILE* file = OpenImage(name, &length);
    if (!file) return 0;
    const uint8_t ok = (!g_IdOverride.active || IdPatchFits(file, length)) && WriteImage(file, length);
    fclose(file);
    return ok;
}
