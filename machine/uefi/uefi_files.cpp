// The UEFI side of the runtime's streams (machine/runtime/system_calls.h):
// standard input and output through uefi_console.cpp, files through
// EFI_SHELL_PROTOCOL, whose names are relative to the shell's current
// directory and drive, as the operator typed them.
#include <stdio.h>
#include <sys/stat.h>

#include "machine/runtime/system_calls.h"
#include "machine/uefi/ucs2.h"
#include "machine/uefi/uefi_console.h"
#include "machine/uefi/uefi_files.h"
#include "machine/uefi/uefi_services.h"

namespace {

const int FILE_SLOTS = 8;
const SysHandle FIRST_FILE = 2;  // 0 and 1 are standard input and output
const size_t MAX_NAME = 260;

SHELL_FILE_HANDLE g_Files[FILE_SLOTS];
bool g_Writable[FILE_SLOTS];  // opened for writing: only such a file can be flushed

// NAME as the shell's CHAR16 string (MAX_NAME + 1 characters of room); false
// when it is too long.
bool WideName(const char* name, CHAR16* wide) {
    size_t length = 0;
    while (name[length]) {
        if (length == MAX_NAME) return false;
        ++length;
    }
    BytesToUcs2(name, length, wide);
    wide[length] = 0;
    return true;
}

// Handles 0 and 1 fall outside the slots and give null, as -1 and a closed handle do; callers turn
// null into their failure result.
SHELL_FILE_HANDLE FileOf(SysHandle handle) {
    const SysHandle slot = handle - FIRST_FILE;
    return slot >= 0 && slot < FILE_SLOTS ? g_Files[slot] : nullptr;
}

// Opens the file by name; null when it cannot be opened. The shell opens the
// current folder for an empty name, which names no file.
SHELL_FILE_HANDLE OpenByName(const char* name, UINT64 mode) {
    CHAR16 wide[MAX_NAME + 1];
    if (!*name) return nullptr;
    SHELL_FILE_HANDLE file = nullptr;
    if (!WideName(name, wide) || !g_Uefi.shell || EFI_ERROR(g_Uefi.shell->OpenFileByName(wide, &file, mode)))
        return nullptr;
    return file;
}

// The last part of a path: the file system renames within a folder.
const char* LastPart(const char* name) {
    const char* last = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') last = p + 1;
    return last;
}

// The file's size and directory flag; false when the shell cannot tell.
bool ReadInfo(SHELL_FILE_HANDLE file, UINT64* size, bool* directory) {
    EFI_FILE_INFO* info = g_Uefi.shell->GetFileInfo(file);
    if (!info) return false;
    *size = info->FileSize;
    *directory = (info->Attribute & EFI_FILE_DIRECTORY) != 0;
    // The shell allocates the record and the caller must free it, so the fields are copied out
    // first.
    g_Uefi.boot->FreePool(info);
    return true;
}

// A device of the shell (NUL): it has neither file information nor a position.
bool IsDevice(SHELL_FILE_HANDLE file) {
    UINT64 position;
    return EFI_ERROR(g_Uefi.shell->GetFilePosition(file, &position));
}

bool IsDirectory(SHELL_FILE_HANDLE file) {
    UINT64 size;
    bool directory = false;
    return ReadInfo(file, &size, &directory) && directory;
}

// Gives a regular file SIZE bytes; false for a directory or a failure. A
// device is written as it is, as DOS writes into one.
bool Resize(SHELL_FILE_HANDLE file, UINT64 size) {
    EFI_FILE_INFO* info = g_Uefi.shell->GetFileInfo(file);
    if (!info) return IsDevice(file);
    bool done = !(info->Attribute & EFI_FILE_DIRECTORY);
    if (done && info->FileSize != size) {
        info->FileSize = size;
        done = !EFI_ERROR(g_Uefi.shell->SetFileInfo(file, info));
    }
    g_Uefi.boot->FreePool(info);
    return done;
}

}  // namespace

SysHandle SysOpen(const char* name, SysOpenMode mode) {
    for (int slot = 0; slot < FILE_SLOTS; ++slot) {
        if (g_Files[slot]) continue;
        const UINT64 access = mode == SYS_OPEN_READ     ? EFI_FILE_MODE_READ
                              : mode == SYS_OPEN_UPDATE ? EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE
                                                        : EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE | EFI_FILE_MODE_CREATE;
        SHELL_FILE_HANDLE file = OpenByName(name, access);
        if (!file) return -1;
        // FAT lets a folder be opened like a file; the program's files are never folders.
        if (mode == SYS_CREATE ? !Resize(file, 0) : IsDirectory(file)) {
            g_Uefi.shell->CloseFile(file);
            return -1;
        }
        g_Files[slot] = file;
        g_Writable[slot] = mode != SYS_OPEN_READ;
        return FIRST_FILE + slot;
    }
    return -1;
}

// The file protocol's close always succeeds: what the file system could not
// write shows in the flush before it.
int SysClose(SysHandle handle) {
    SHELL_FILE_HANDLE file = FileOf(handle);
    if (!file) return -1;
    const int flushed = SysCommit(handle);
    g_Files[handle - FIRST_FILE] = nullptr;
    return EFI_ERROR(g_Uefi.shell->CloseFile(file)) || flushed ? -1 : 0;
}

int SysCommit(SysHandle handle) {
    SHELL_FILE_HANDLE file = FileOf(handle);
    if (!file) return -1;
    // Nothing to hand on: the firmware refuses to flush a file opened for reading.
    if (!g_Writable[handle - FIRST_FILE] || IsDevice(file)) return 0;
    return EFI_ERROR(g_Uefi.shell->FlushFile(file)) ? -1 : 0;
}

int SysTruncate(SysHandle handle, long length) {
    SHELL_FILE_HANDLE file = FileOf(handle);
    if (!file || length < 0 || !Resize(file, UINT64(length))) return -1;
    return EFI_ERROR(g_Uefi.shell->SetFilePosition(file, UINT64(length))) ? -1 : 0;
}

// The shell's delete creates a missing file to delete it, and answers a
// folder it could not delete with a warning: both are told here.
int SysDelete(const char* name) {
    CHAR16 wide[MAX_NAME + 1];
    if (!g_Uefi.shell || !WideName(name, wide)) return -1;
    SHELL_FILE_HANDLE file = OpenByName(name, EFI_FILE_MODE_READ);
    if (!file) return 1;
    g_Uefi.shell->CloseFile(file);
    return g_Uefi.shell->DeleteFileByName(wide) == EFI_SUCCESS ? 0 : -1;
}

// A new file name in the file's information renames it within its folder.
int SysRename(const char* from, const char* to) {
    CHAR16 wide[MAX_NAME + 1];
    if (!WideName(LastPart(to), wide)) return -1;
    UINTN length = 0;
    while (wide[length]) ++length;
    SHELL_FILE_HANDLE file = OpenByName(from, EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE);
    if (!file) return -1;
    EFI_FILE_INFO* info = g_Uefi.shell->GetFileInfo(file);
    EFI_FILE_INFO* renamed = nullptr;
    const UINTN size = SIZE_OF_EFI_FILE_INFO + (length + 1) * sizeof(CHAR16);
    bool done = info && !EFI_ERROR(g_Uefi.boot->AllocatePool(EfiLoaderData, size, reinterpret_cast<void**>(&renamed)));
    if (done) {
        const uint8_t* head = reinterpret_cast<const uint8_t*>(info);
        uint8_t* copy = reinterpret_cast<uint8_t*>(renamed);
        for (UINTN i = 0; i < SIZE_OF_EFI_FILE_INFO; ++i) copy[i] = head[i];
        renamed->Size = size;
        for (UINTN i = 0; i <= length; ++i) renamed->FileName[i] = wide[i];
        done = !EFI_ERROR(g_Uefi.shell->SetFileInfo(file, renamed));
    }
    if (renamed) g_Uefi.boot->FreePool(renamed);
    if (info) g_Uefi.boot->FreePool(info);
    const bool closed = !EFI_ERROR(g_Uefi.shell->CloseFile(file));
    return done && closed ? 0 : -1;
}

long SysRead(SysHandle handle, void* data, size_t length) {
    if (handle == SYS_STDIN) return ConsoleRead(static_cast<char*>(data), length);
    SHELL_FILE_HANDLE file = FileOf(handle);
    UINTN size = length;
    // size carries the request in and the count actually read out, which may be smaller.
    if (!file || EFI_ERROR(g_Uefi.shell->ReadFile(file, &size, data))) return -1;
    return long(size);
}

long SysWrite(SysHandle handle, const void* data, size_t length) {
    if (handle == SYS_STDOUT) return ConsoleWrite(static_cast<const char*>(data), length);
    SHELL_FILE_HANDLE file = FileOf(handle);
    UINTN size = length;
    if (!file || EFI_ERROR(g_Uefi.shell->WriteFile(file, &size, const_cast<void*>(data)))) return -1;
    return long(size);
}

// An origin other than SEEK_CUR and SEEK_END counts from 0. With a size of 100, SEEK_END and -20
// give 80, while -120 gives -20 and fails. position is written only on success.
int SysSeek(SysHandle handle, int origin, long offset, long* position) {
    SHELL_FILE_HANDLE file = FileOf(handle);
    if (!file) return -1;
    UINT64 base = 0;
    if (origin == SEEK_CUR && EFI_ERROR(g_Uefi.shell->GetFilePosition(file, &base))) return -1;
    if (origin == SEEK_END && EFI_ERROR(g_Uefi.shell->GetFileSize(file, &base))) return -1;
    const long target = long(base) + offset;
    // A negative target must not reach the firmware: -1 as UINT64 is all ones, which it takes as
    // the end of the file.
    if (long(base) < 0 || target < 0 || EFI_ERROR(g_Uefi.shell->SetFilePosition(file, UINT64(target)))) return -1;
    *position = target;
    return 0;
}

int stat(const char* name, struct stat* status) {
    SHELL_FILE_HANDLE file = OpenByName(name, EFI_FILE_MODE_READ);
    if (!file) return -1;
    UINT64 size;
    bool directory;
    const bool known = ReadInfo(file, &size, &directory);
    // Closed before known is tested, so that the failure path leaves no file open; this handle
    // never enters g_Files, where CloseAllFiles would find it.
    g_Uefi.shell->CloseFile(file);
    if (!known) return -1;
    status->st_mode = directory ? S_IFDIR : S_IFREG;
    status->st_size = directory ? 0 : long(size);
    return 0;
}

// Clearing each slot makes a repeated call harmless, and with no file open the shell is not
// touched.
void CloseAllFiles(void) {
    for (SHELL_FILE_HANDLE& file : g_Files) {
        if (file) g_Uefi.shell->CloseFile(file);
        file = nullptr;
    }
}
