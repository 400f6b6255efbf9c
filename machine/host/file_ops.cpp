// Cutting and replacing files on the host: POSIX calls under the C library's
// streams. The shared files are opened unbuffered (exclusive_file.cpp), so no
// bytes of a failed write wait in a buffer to land behind the cut.
#include "machine/file_ops.h"

#include <stdio.h>
#include <unistd.h>

uint8_t CutFile(FILE* file, long length) {
    return ftruncate(fileno(file), length) == 0 && fseek(file, length, SEEK_SET) == 0;
}

FileReplacement ReplaceFile(const char* newName, const char* target) {
    return rename(newName, target) == 0 ? FILE_REPLACED : FILE_NOT_REPLACED;  // atomic: all or nothing
}
