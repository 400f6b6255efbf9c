// Output goes to the shell's standard output when the shell redirected it to
// a file (`> out.txt` writes UCS-2, `>a out.txt` ASCII: the shell converts),
// else to ConOut. Input comes from the shell's redirected standard input,
// else from ConIn through the line editor. A shell handle is a file when it
// has a position: the shell's console handles have none. Input redirected
// from a device (`< NUL`) has no position either; the shell then puts a
// stand-in of its own for ConIn, which lacks the extended input protocol
// of the firmware's console, and the input is read from the device.
#include "machine/uefi/uefi_console.h"

#include "machine/uefi/line_editor.h"
#include "machine/uefi/ucs2.h"
#include "machine/uefi/uefi_services.h"

namespace {

const CHAR16 BYTE_ORDER_MARK = 0xFEFF;
EFI_GUID g_TextInputExGuid = EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL_GUID;

SHELL_FILE_HANDLE g_OutputFile;  // null: ConOut
SHELL_FILE_HANDLE g_InputFile;   // null: ConIn
bool g_InputStarted;             // a leading byte order mark has been looked for

// What is left of the latest line or block of input: room for a typed line of
// 127 characters with its CR LF.
char g_Pending[129];
size_t g_PendingUsed;
size_t g_PendingNext;

SHELL_FILE_HANDLE FileBehind(SHELL_FILE_HANDLE handle) {
    UINT64 position;
    if (!g_Uefi.shell || !handle || EFI_ERROR(g_Uefi.shell->GetFilePosition(handle, &position))) return nullptr;
    return handle;
}

bool TypedAtTheConsole(void) {
    VOID* extended;
    return !EFI_ERROR(
        g_Uefi.boot->HandleProtocol(g_Uefi.system->ConsoleInHandle, &g_TextInputExGuid, &extended));
}

SHELL_FILE_HANDLE InputBehind(SHELL_FILE_HANDLE handle) {
    if (FileBehind(handle)) return handle;
    return handle && g_Uefi.shell && !TypedAtTheConsole() ? handle : nullptr;
}

// Fills g_Pending from the redirected input: UCS-2 characters, a byte order
// mark at the start of the file left out. Returns false at the end.
//
// For an ASCII file (`<a`), the shell's conversion puts a byte order mark in
// front of the first block and counts the block's characters without it, so
// the count misses the block's last character. The file's position, in
// ASCII bytes, tells that case from a UCS-2 file's, whose position counts two
// bytes a character.
bool ReadInputFile(void) {
    CHAR16 wide[sizeof g_Pending + 1];
    UINTN size = sizeof wide - sizeof(CHAR16);
    if (EFI_ERROR(g_Uefi.shell->ReadFile(g_InputFile, &size, wide)) || size < sizeof(CHAR16)) return false;
    UINTN first = 0, count = size / sizeof(CHAR16);
    if (!g_InputStarted && wide[0] == BYTE_ORDER_MARK) {
        UINT64 position;
        first = 1;
        if (!EFI_ERROR(g_Uefi.shell->GetFilePosition(g_InputFile, &position)) && position == count) ++count;
    }
    g_InputStarted = true;
    // At the file's start the shell puts the mark in front of every block, so
    // an empty file gives blocks of the mark alone for ever: the end.
    if (first == count) return false;
    g_PendingUsed = 0;
    for (UINTN i = first; i < count; ++i) g_Pending[g_PendingUsed++] = Ucs2ToByte(wide[i]);
    return true;
}

}  // namespace

void SetUpConsole(void) {
    g_OutputFile = g_Uefi.arguments ? FileBehind(g_Uefi.arguments->StdOut) : nullptr;
    g_InputFile = g_Uefi.arguments ? InputBehind(g_Uefi.arguments->StdIn) : nullptr;
    g_InputStarted = false;
    g_PendingUsed = g_PendingNext = 0;
}

long ConsoleWrite(const char* text, size_t length) {
    CHAR16 wide[64 + 1];
    for (size_t done = 0; done < length;) {
        const size_t piece = length - done < 64 ? length - done : 64;
        BytesToUcs2(text + done, piece, wide);
        wide[piece] = 0;
        EFI_STATUS status;
        if (g_OutputFile) {
            UINTN size = piece * sizeof(CHAR16);
            status = g_Uefi.shell->WriteFile(g_OutputFile, &size, wide);
        } else {
            status = g_Uefi.system->ConOut->OutputString(g_Uefi.system->ConOut, wide);
        }
        if (EFI_ERROR(status)) return -1;
        done += piece;
    }
    return long(length);
}

long ConsoleRead(char* data, size_t length) {
    if (g_PendingNext == g_PendingUsed) {
        g_PendingNext = 0;
        g_PendingUsed = 0;
        if (g_InputFile) {
            while (!g_PendingUsed && ReadInputFile()) {
            }
        } else {
            g_PendingUsed = EditLine(g_Pending, sizeof g_Pending, g_OutputFile != nullptr);
        }
    }
    size_t n = 0;
    while (n < length && g_PendingNext < g_PendingUsed) data[n++] = g_Pending[g_PendingNext++];
    return long(n);
}
