// The files that every station of a production line shares, the address file
// and the log: each update holds its file alone from its open to its close,
// so that two stations never read the same last address or lose a record.
#pragma once

#include <stdio.h>

// Opens while another station has the file open, before giving up: with the
// wait between them, some five seconds.
const unsigned SHARED_FILE_ATTEMPTS = 100;

// Opens the existing file NAME for reading and writing, alone. While someone
// else has it open, waits and tries again; when it is still in use after
// SHARED_FILE_ATTEMPTS opens, prints inUseMessage and ends the process with
// status 1. Returns NULL when the file cannot be opened at all.
FILE* OpenSharedFile(const char* name, const char* inUseMessage);
