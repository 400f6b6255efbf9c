#include "tests/machine/uefi/fake_shell.h"

#include <algorithm>
#include <cstring>

namespace {

FakeShellFile* FileOf(SHELL_FILE_HANDLE handle) { return static_cast<FakeShellFile*>(handle); }

EFI_STATUS EFIAPI GetFilePosition(SHELL_FILE_HANDLE handle, UINT64* position) {
    if (!FileOf(handle)->isFile) return EFI_UNSUPPORTED;
    *position = FileOf(handle)->position;
    return EFI_SUCCESS;
}

// EDK2's ASCII conversion: at the start it stores a byte order mark first and
// reads one character less, and reports the characters read without the mark.
EFI_STATUS EFIAPI ReadFile(SHELL_FILE_HANDLE handle, UINTN* size, VOID* buffer) {
    FakeShellFile* f = FileOf(handle);
    if (!f->asciiLayer) {
        const size_t n = std::min<size_t>(*size, f->bytes.size() - f->position);
        if (n) std::memcpy(buffer, f->bytes.data() + f->position, n);  // an empty file's data() may be null
        f->position += n;
        *size = n;
        return EFI_SUCCESS;
    }
    CHAR16* out = static_cast<CHAR16*>(buffer);
    size_t room = *size / sizeof(CHAR16);
    if (f->position == 0) {
        *out++ = 0xFEFF;
        --room;
    }
    const size_t n = std::min(room, f->bytes.size() - f->position);
    for (size_t i = 0; i < n; ++i) out[i] = f->bytes[f->position + i];
    // With nothing left at the start, the mark alone is counted: an empty
    // file gives it at every read.
    *size = (f->position == 0 && n == 0 ? 1 : n) * sizeof(CHAR16);
    f->position += n;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI WriteFile(SHELL_FILE_HANDLE handle, UINTN* size, VOID* buffer) {
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    FileOf(handle)->bytes.insert(FileOf(handle)->bytes.end(), bytes, bytes + *size);
    return EFI_SUCCESS;
}

}  // namespace

FakeShell::FakeShell() {
    protocol.GetFilePosition = GetFilePosition;
    protocol.ReadFile = ReadFile;
    protocol.WriteFile = WriteFile;
}

void FakeShell::Install(FakeShellFile* input, FakeShellFile* output) {
    arguments.StdIn = input;
    arguments.StdOut = output;
    g_Uefi.shell = &protocol;
    g_Uefi.arguments = &arguments;
}

std::vector<uint8_t> Ucs2Bytes(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(uint8_t(c >> 8));
    }
    return bytes;
}
