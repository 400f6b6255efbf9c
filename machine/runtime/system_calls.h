// What each target's runtime supplies to the shared stream logic (stream.cpp):
// raw byte transfers on its own handles, with no text conversion. machine/dos
// maps them onto INT 21h handles, machine/uefi onto the UEFI Shell's file
// handles and console.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Handles of the target; -1 stands for none.
typedef intptr_t SysHandle;
const SysHandle SYS_STDIN = 0;
const SysHandle SYS_STDOUT = 1;

enum SysOpenMode {
    SYS_OPEN_READ,    // an existing file, for reading
    SYS_OPEN_UPDATE,  // an existing file, for reading and writing
    SYS_CREATE,       // a new or emptied file, for writing
};

// Returns the handle of the opened file, or -1.
SysHandle SysOpen(const char* name, SysOpenMode mode);
// Opens an existing file for reading and writing with every other open of it
// refused until it is closed. Returns the handle, or -1 with *inUse 1 when
// another open of the file stood in the way and 0 for every other failure.
SysHandle SysOpenExclusive(const char* name, uint8_t* inUse);
// Returns 0, or -1 when the target refused to close the handle or reported an
// error of the data it still held for it (a redirector's write-behind).
int SysClose(SysHandle handle);
// Hands what the target still holds of the file's data to its disk or server;
// returns 0, or -1 when the target reports an error.
int SysCommit(SysHandle handle);
// Makes the file LENGTH bytes long and leaves the file position there;
// returns 0, or -1.
int SysTruncate(SysHandle handle, long length);
// Deletes the file NAME; returns 0, 1 when there is no such file, or -1 for
// every other failure.
int SysDelete(const char* name);
// Gives the file FROM the name TO, which must not exist; returns 0, or -1.
int SysRename(const char* from, const char* to);
// Return the bytes moved (fewer at the end of a file), or -1 on an error.
long SysRead(SysHandle handle, void* data, size_t length);
long SysWrite(SysHandle handle, const void* data, size_t length);
// Moves the file position (origin SEEK_SET, SEEK_CUR or SEEK_END) and stores
// the new one; returns 0, or -1 on an error.
int SysSeek(SysHandle handle, int origin, long offset, long* position);
