// Files that several stations of a production line share (on a file server)
// and that one station at a time may update: the one thing the system needs of
// a file beyond the C library, given by each target next to its C library (the
// DOS runtime with a DOS share mode, the host with a host file lock).
#pragma once

#include <stdint.h>
#include <stdio.h>

enum ExclusiveOpen : uint8_t {
    EXCLUSIVE_OPENED,  // the file is open, and no one else can open it until it is closed
    EXCLUSIVE_IN_USE,  // someone else has the file open; nothing was opened
    EXCLUSIVE_FAILED,  // the file cannot be opened (missing, no rights, ...)
};

// One attempt to open an existing file for reading and writing as
// fopen(name, "r+b") does, alone. On EXCLUSIVE_OPENED *file is the stream.
ExclusiveOpen OpenExclusive(const char* name, FILE** file);

// A short wait (about a tick of the PC's clock) before the next attempt.
void WaitBeforeRetry(void);
