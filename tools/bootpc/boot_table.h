// The disk that bootpc boots: what the host writes after the loader's own
// sectors and the loader reads. Shared by the loader (freestanding, 16-bit) and
// the host that builds the disk, so both see one layout.
//
//   sector 0                 the boot sector
//   sectors 1 .. L-1         the rest of the loader (L is a multiple of 512 bytes of bootpc.bin)
//   sector L                 BootTable
//   sectors L+1 .. L+R       one BootRun per run, in order
//   sectors L+R+1 ..         the program file, whole sectors
#pragma once

#include <stdint.h>

constexpr uint32_t BOOT_SECTOR_BYTES = 512;
constexpr char BOOT_TABLE_MAGIC[8] = {'T', 'V', 'N', 'B', 'O', 'O', 'T', '1'};
constexpr uint16_t BOOT_MAX_PROGRAM_BYTES = 0xFE00;  // from 0x100 to the stack at the segment's end
constexpr uint16_t BOOT_MAX_STDIN_BYTES = 256;

struct BootTable {
    char magic[8];
    uint16_t runCount;
    uint16_t programBytes;
};

// A memory-kind adapter that the loader's PCI BIOS reports (vendorId 0: none).
// Its registers are plain RAM at the base address register's upper word << 16.
struct BootAdapter {
    uint16_t vendorId;
    uint16_t deviceId;
    uint8_t bus;
    uint8_t devFunc;
    uint16_t reserved;
    uint32_t bar;  // the base address register at 0x18
};

struct BootRun {
    uint8_t commandTail[128];  // as DOS keeps it at PSP:80h: a length byte, the text, a carriage return
    BootAdapter adapter;
    uint16_t stdinBytes;
    uint8_t stdinText[BOOT_MAX_STDIN_BYTES];  // what the program reads from handle 0, then end of file
};

static_assert(sizeof(BootTable) <= BOOT_SECTOR_BYTES);
static_assert(sizeof(BootRun) <= BOOT_SECTOR_BYTES);

// The console (port E9h) begins with "bootpc\n" between two BOOT_REPORT_MARK
// bytes, then carries each run's program output followed by the loader's
// report on that run between two marks: lines "name value\n". After the last
// run the loader writes a report "done\n" and powers off; a report "error ..."
// means the loader could not go on.
constexpr char BOOT_REPORT_MARK = 0x1B;
