// The read command: copies the whole flash into a file, chunk by chunk, each
// chunk on disk before the next flash read. A file is written beside the
// target and put in its place only when it holds the whole flash, so a
// failing read or a full disk never costs the backup that was there.
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "console/console.h"
#include "flash/flash_range.h"
#include "image/image_commands.h"
#include "image/transfer_failure.h"
#include "machine/file_ops.h"

static const double PERCENT_PER_BYTE = 100.0 / FLASH_SIZE;  // exact in double precision
static const char WRITE_FAILURE[] = "\nFailed to write file, offset = 0x%lX\n";
const unsigned NAME_ROOM = 260;  // longest name of the new file, with its zero byte

// The name of the new file beside NAME: its extension (or none) becomes
// "$$$", or "$$1" for a NAME that has "$$$" already. Returns 0 when NAME has no
// file name or the new one does not fit NAME_ROOM.
static uint8_t NameBeside(const char* name, char* beside) {
    const size_t length = strlen(name);
    size_t base = 0, dot = length;
    for (size_t i = 0; i < length; ++i) {
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':') {
            base = i + 1;
            dot = length;
        } else if (name[i] == '.') {
            dot = i;
        }
    }
    if (base == length || dot + 5 > NAME_ROOM) return 0;
    memcpy(beside, name, dot);
    static const char NEW_EXTENSION[] = ".$$$";
    uint8_t same = length - dot == 4;
    for (size_t i = 1; same && i < 4; ++i) same = name[dot + i] == '$';
    const char* extension = same ? ".$$1" : NEW_EXTENSION;
    memcpy(beside + dot, extension, 5);
    return 1;
}

// Copies the flash into FILE; returns 0 after a failure line.
static uint8_t CopyFlash(FILE* file, ProgressLine* line) {
    for (uint32_t offset = 0; offset < FLASH_SIZE; offset += CHUNK_SIZE) {
        uint8_t chunk[CHUNK_SIZE];
        if (!ReadRom(offset, chunk, CHUNK_SIZE))
            return EndTransferWithFailure(line, "\nFailed to read flash, offset = 0x%lX\n", offset);
        // A full disk must not pass for a complete backup.
        if (fwrite(chunk, 1, CHUNK_SIZE, file) != CHUNK_SIZE || fflush(file) != 0)
            return EndTransferWithFailure(line, WRITE_FAILURE, offset);
        ProgressShow(line, offset * PERCENT_PER_BYTE);
    }
    return 1;
}

// Reads the flash into the open FILE (named NAME to the operator), closes it,
// and puts it in the place of NAME when NEWNAME is not 0. Returns 1 on success.
static uint8_t ReadImage(FILE* file, const char* name, const char* newName) {
    printf("Writing %ld bytes into file %s: ", (long)FLASH_SIZE, name);
    ProgressLine line;
    ProgressBegin(&line);
    const uint8_t copied = CopyFlash(file, &line);
    // A file server may report the last chunks only at the close.
    const uint8_t closed = fclose(file) == 0;
    if (copied && !closed) EndTransferWithFailure(&line, WRITE_FAILURE, FLASH_SIZE);
    FileReplacement replaced = FILE_NOT_REPLACED;
    if (copied && closed) replaced = newName ? ReplaceFile(newName, name) : FILE_REPLACED;
    // The new file stays only when it is all that is left of the flash.
    if (newName && replaced == FILE_NOT_REPLACED) remove(newName);
    ProgressEnd(&line);
    if (copied && closed && replaced != FILE_REPLACED) printf("\nFailed to create file %s\n", name);
    if (replaced != FILE_REPLACED) return 0;
    printf("\nRead flash OK\n");
    return 1;
}

uint8_t ReadFlashToFile(const char* name) {
    // A device (NUL, a FIFO) takes the bytes itself; a directory takes none,
    // nor a file of the machine itself.
    struct stat status;
    const uint8_t exists = name[0] && stat(name, &status) == 0;
    const uint8_t direct = exists && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
    char newName[NAME_ROOM];
    FILE* file = NULL;
    if (!(exists && S_ISDIR(status.st_mode)) && !IsMachineFile(name) && (direct || NameBeside(name, newName)))
        file = fopen(direct ? name : newName, "wb");
    if (!file) {
        // Without this line the operator would not learn that no backup was made.
        printf("Failed to create file %s\n", name);
        return 0;
    }
    return ReadImage(file, name, direct ? NULL : newName);
}
