// What the command line asks for: one operation code and its values.
#pragma once

#include <stdint.h>

enum : uint32_t {
    OP_NONE = 0x1,
    OP_READ = 0x2,
    OP_WRITE = 0x4,
    OP_INFO = 0x8,
    OP_PARAM = 0x10,
    OP_ERASE = 0x20,
    OP_STATUS = 0x40,
    OP_LIST = 0x80,
    OP_MARKET = 0x100,
    OP_MV = 0x400,
    OP_CLEAR = 0x1000,
    OP_TEST = 0x80000000u,
};

struct CommandOptions {
    uint32_t operation;
    const char* fileName;  // the command-line word itself, "" when none was given
    int32_t dumpOffset;
    uint8_t adapterNumber;
    uint8_t statusValue;
};

// Filled by "id <vendorid> <deviceid>", read by the image write.
struct IdOverride {
    uint16_t vendorId;
    uint16_t deviceId;
    uint8_t active;
};
extern IdOverride g_IdOverride;

// The process exit status. A batch file's IF ERRORLEVEL 1 catches both
// non-zero statuses.
enum ExitStatus : int {
    STATUS_DONE = 0,      // the job was done
    STATUS_REFUSED = 1,   // a help text, a bad command line, a processor mode or adapter number that
                          // cannot be used, an address-file or log failure of /m
    STATUS_NOT_DONE = 2,  // the operation ran and did not do its whole job
};

// The program's entry, called by each target's start-up with the words of the
// command line (argv[0] is the program name). Returns the process exit status.
int TvnMain(int argc, char** argv);
