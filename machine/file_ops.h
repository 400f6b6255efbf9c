// What the system code needs of its files beyond the C library: cutting a
// file back after a write that failed halfway, putting a file that was
// written completely in the place of an older one, and telling the files that
// make up a simulated machine from the program's. Given by each target next
// to its C library: the DOS and UEFI runtimes with their system calls, the
// host with POSIX calls.
#pragma once

#include <stdint.h>
#include <stdio.h>

// Cuts the file back to its first LENGTH bytes; the next write goes there.
// Returns 1, or 0 when the target refused.
uint8_t CutFile(FILE* file, long length);

enum FileReplacement : uint8_t {
    FILE_REPLACED,      // TARGET holds what NEWNAME held, and NEWNAME is gone
    FILE_NOT_REPLACED,  // TARGET is as it was, NEWNAME still there
    FILE_TARGET_LOST,   // TARGET was deleted but NEWNAME could not take its name (DOS, UEFI)
};

// Puts the closed file NEWNAME in the place of TARGET, which need not exist.
FileReplacement ReplaceFile(const char* newName, const char* target);

// 1 when NAME (by whatever name or link) is one of the files a simulated
// machine is made of, such as the virtual bench's flash images: the program
// neither reads nor writes them as its files.
uint8_t IsMachineFile(const char* name);
