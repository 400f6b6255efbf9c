// The DOS side of the runtime's streams (machine/runtime/system_calls.h): DOS
// handles through INT 21h, and the file status.
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>

#include "machine/dos/dos_calls.h"
#include "machine/runtime/system_calls.h"

namespace {

const uint8_t DOS_READ = 0x3F;
const uint8_t DOS_WRITE = 0x40;

// One read or write call on the handle; returns the bytes moved, -1 on error.
// Every buffer lies in the program's 64 KiB segment, so the count fits CX.
long Transfer(uint8_t function, SysHandle handle, const void* data, size_t length) {
    DosRegs regs = {uint16_t(function << 8), uint16_t(handle), uint16_t(length), DosOffset(data)};
    return DosCall(&regs) ? -1 : regs.ax;
}

// Opens an existing file (access 0 read, 2 read/write) or creates and
// truncates one (access 0xFF); returns the handle, or -1.
SysHandle OpenHandle(const char* name, uint8_t access) {
    DosRegs regs = {uint16_t(access == 0xFF ? 0x3C00 : 0x3D00 | access), 0, 0, DosOffset(name)};
    return DosCall(&regs) ? -1 : regs.ax;
}

// 1 when the handle is a character device (IOCTL get device information,
// bit 7), not a file on a disk. A DOS without the call has files only.
uint8_t IsDevice(SysHandle handle) {
    DosRegs regs = {0x4400, uint16_t(handle), 0, 0};
    return !DosCall(&regs) && (regs.dx & 0x80);
}

}  // namespace

SysHandle SysOpen(const char* name, SysOpenMode mode) {
    return OpenHandle(name, mode == SYS_OPEN_READ ? 0 : mode == SYS_OPEN_UPDATE ? 2 : 0xFF);
}

int SysClose(SysHandle handle) {
    DosRegs regs = {0x3E00, uint16_t(handle), 0, 0};
    return DosCall(&regs) ? -1 : 0;
}

// Function 68h (DOS 3.3): a redirector reports the errors of its write-behind here.
int SysCommit(SysHandle handle) {
    DosRegs regs = {0x6800, uint16_t(handle), 0, 0};
    return DosCall(&regs) ? -1 : 0;
}

// DOS cuts a file where a write of 0 bytes begins.
int SysTruncate(SysHandle handle, long length) {
    long position = 0;
    if (SysSeek(handle, SEEK_SET, length, &position) != 0) return -1;
    return Transfer(DOS_WRITE, handle, "", 0) == 0 ? 0 : -1;
}

int SysDelete(const char* name) {
    const uint16_t FILE_NOT_FOUND = 2;
    DosRegs regs = {0x4100, 0, 0, DosOffset(name)};
    if (!DosCall(&regs)) return 0;
    return regs.ax == FILE_NOT_FOUND ? 1 : -1;
}

// Function 56h takes the new name at ES:DI: ES is the data segment for the call.
int SysRename(const char* from, const char* to) {
    uint16_t ax = 0x5600;
    uint8_t carry;
    asm volatile("push %%es\n\t"
                 "push %%ds\n\t"
                 "pop %%es\n\t"
                 "int $0x21\n\t"
                 "pop %%es\n\t"
                 "setc %[carry]"
                 : "+a"(ax), [carry] "=m"(carry)
                 : "d"(DosOffset(from)), "D"(DosOffset(to))
                 : "cc", "memory", "ebx", "ecx", "esi");
    return carry ? -1 : 0;
}

long SysRead(SysHandle handle, void* data, size_t length) { return Transfer(DOS_READ, handle, data, length); }

long SysWrite(SysHandle handle, const void* data, size_t length) { return Transfer(DOS_WRITE, handle, data, length); }

int SysSeek(SysHandle handle, int origin, long offset, long* position) {
    const uint32_t distance = uint32_t(offset);
    DosRegs regs = {uint16_t(0x4200 | origin), uint16_t(handle), uint16_t(distance >> 16), uint16_t(distance)};
    if (DosCall(&regs)) return -1;
    *position = long(uint32_t(regs.dx) << 16 | regs.ax);
    return 0;
}

int stat(const char* name, struct stat* status) {
    DosRegs attributes = {0x4300, 0, 0, DosOffset(name)};
    if (DosCall(&attributes)) return -1;
    status->st_size = 0;
    status->st_mode = S_IFREG;
    if (attributes.cx & 0x10) {
        status->st_mode = S_IFDIR;
        return 0;
    }
    const SysHandle handle = OpenHandle(name, 0);
    if (handle < 0) return -1;
    long end = 0;
    int failed = 0;
    if (IsDevice(handle))
        status->st_mode = S_IFCHR;
    else
        failed = SysSeek(handle, SEEK_END, 0, &end);
    // DOS positions are unsigned 32-bit: FAT32 files reach 4 GiB - 1.
    status->st_size = uint32_t(end);
    SysClose(handle);
    return failed ? -1 : 0;
}
