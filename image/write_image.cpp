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
#include "machine/file_ops.h"

static const uint8_t FILL_BYTE = 0xFF;  // the erased value
static const uint32_t NO_SECTOR = 0xFFFFFFFFu;

// The open image and the bytes of it that its size still promises.
struct ImageFile {
    FILE* file;
    uint32_t unread;
};

// Opens the image after the checks that must pass before the flash is
// touched. On success *size is the file's size in bytes.
static FILE* OpenImage(const char* name, uint32_t* size) {
    struct stat info;
    if (stat(name, &info) != 0) {
        printf("Failed to find file\n");
        return 0;
    }
    // Only a regular file delivers the bytes its size promises: a directory
    // cannot be read, and a device or FIFO reads endlessly, blocks or ends at
    // once. A file of the machine itself (a simulated flash) would change
    // while it is written.
    FILE* file = S_ISREG(info.st_mode) && !IsMachineFile(name) ? fopen(name, "rb") : 0;
    if (!file) {
        printf("Failed to open file %s\n", name);
        return 0;
    }
    // Addresses past the flash reach it again from its start, where they
    // would overwrite the beginning of the image. The size is compared in 64
    // bits, so that no width or sign of st_size lets a large file pass.
    const unsigned long long bytes = (unsigned long long)info.st_size;
    if (bytes > FLASH_SIZE) {
        printf("Image of %lu bytes exceeds the flash size of %ld bytes\n", (unsigned long)bytes, (long)FLASH_SIZE);
        fclose(file);
        return 0;
    }
    *size = uint32_t(bytes);
    return file;
}

// Reads n bytes of the image; the bytes past the end of the file are fill.
// Returns 0 when the file delivers fewer bytes than its size promised, or
// reports an error: a failing disk must not be programmed as fill.
static uint8_t ReadChunk(ImageFile* image, uint8_t* chunk, uint32_t n) {
    const uint32_t wanted = n < image->unread ? n : image->unread;
    if (fread(chunk, 1, wanted, image->file) != wanted || ferror(image->file)) return 0;
    image->unread -= wanted;
    memset(chunk + wanted, FILL_BYTE, n - wanted);
    return 1;
}

static uint32_t ChunkLength(uint32_t remaining) { return remaining < CHUNK_SIZE ? remaining : CHUNK_SIZE; }

// The patch may only touch the first chunk: refuse an image whose fields lie
// beyond it. The pointers are read here once, from the chunk as read.
static uint8_t IdPatchFits(const char* name, const uint8_t* chunk, uint32_t n, PciIdPointers* pointers) {
    if (!ReadPciIdPointers(chunk, n, pointers)) {
        printf("Image %s has no option-ROM header\n", name);
        return 0;
    }
    const uint32_t end = PciIdPatchEnd(*pointers);
    if (end <= n) return 1;
    printf("PCI ID fields up to 0x%lX lie outside the first chunk of 0x%lX bytes\n", (unsigned long)(end - 1),
           (unsigned long)n);
    return 0;
}

// What one command keeps from chunk to chunk.
struct WriteState {
    PciIdPointers pointers;  // with /id: as found in the first chunk
    uint32_t lastErased;
    uint8_t runningSum;      // with /id: the sum of every byte programmed before
};

// Steps of one chunk after it was read: erase, patch, checksum, program,
// verify.
static uint8_t WriteChunk(ProgressLine* line, uint8_t* chunk, uint32_t offset, uint32_t n, uint8_t last,
                          WriteState* state) {
    const uint32_t sector = offset & ~(SECTOR_SIZE - 1);
    if (sector != state->lastErased) {
        // A failed erase shows up as a failed write or verify of this chunk.
        EraseSector(sector);
        state->lastErased = sector;
    }
    if (g_IdOverride.active) {
        // The fit was checked before the flash was touched.
        if (offset == 0) PatchPciIds(chunk, n, state->pointers, g_IdOverride.vendorId, g_IdOverride.deviceId);
        if (last) chunk[n - 1] = 0;
        state->runningSum = uint8_t(state->runningSum + Sum8(chunk, n));
        if (last) chunk[n - 1] = uint8_t(0x100 - state->runningSum);
    }
    if (!WriteRom(offset, chunk, n)) return EndTransferWithFailure(line, "\nFailed to write flash, offset = 0x%lX\n", offset);
    uint8_t readBack[CHUNK_SIZE];
    if (!ReadRom(offset, readBack, n)) return EndTransferWithFailure(line, "\nFailed to read flash, offset = 0x%lX\n", offset);
    for (uint32_t j = 0; j < n; ++j)
        if (chunk[j] != readBack[j]) return EndTransferWithFailure(line, "\nFailed to verify at 0x%lX\n", offset + j);
    return 1;
}

static const char* const READ_FAILURE = "\nFailed to read file, offset = 0x%lX\n";

// The first chunk is read, and with /id checked, before anything is shown or
// touched; every later chunk is read right before it is programmed.
static uint8_t WriteImage(const char* name, ImageFile* image, uint32_t length) {
    uint8_t chunk[CHUNK_SIZE];
    WriteState state = {{0, 0}, NO_SECTOR, 0};
    uint32_t n = ChunkLength(length);
    if (n && !ReadChunk(image, chunk, n)) {
        printf(READ_FAILURE, 0UL);
        return 0;
    }
    if (g_IdOverride.active && !IdPatchFits(name, chunk, n, &state.pointers)) return 0;
    printf("Writing %ld bytes into flash: ", (long)length);
    ProgressLine line;
    ProgressBegin(&line);
    uint32_t offset = 0;
    uint32_t remaining = length;
    while (remaining != 0) {
        n = ChunkLength(remaining);
        remaining -= n;
        if (offset != 0 && !ReadChunk(image, chunk, n)) return EndTransferWithFailure(&line, READ_FAILURE, offset);
        if (!WriteChunk(&line, chunk, offset, n, remaining == 0, &state)) return 0;
        offset += n;
        ProgressShow(&line, double(offset) / double(length) * 100.0);
    }
    ProgressEnd(&line);
    printf("\nWrite flash OK\n");
    return 1;
}

uint8_t WriteFlashFromFile(const char* name) {
    uint32_t size = 0;
    FILE* file = OpenImage(name, &size);
    if (!file) return 0;
    ImageFile image = {file, size};
    const uint8_t ok = WriteImage(name, &image, (size + 3) & ~uint32_t(3));
    fclose(file);
    return ok;
}
