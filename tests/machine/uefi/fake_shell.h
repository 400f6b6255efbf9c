// A fake of the shell's file handles for standard input and output: a file
// has a position, the console does not. An input file may behave as EDK2's
// conversion of an ASCII file (`<a`) does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/uefi/uefi_services.h"

struct FakeShellFile {
    bool isFile = true;
    bool asciiLayer = false;     // reads convert ASCII bytes as EDK2's `<a` does, quirk included
    std::vector<uint8_t> bytes;  // the file's content: UCS-2, or ASCII for asciiLayer
    size_t position = 0;
};

struct FakeShell {
    EFI_SHELL_PROTOCOL protocol{};
    EFI_SHELL_PARAMETERS_PROTOCOL arguments{};
    FakeShell();
    // Points g_Uefi at the shell with these handles as standard input and output.
    void Install(FakeShellFile* input, FakeShellFile* output);
};

std::vector<uint8_t> Ucs2Bytes(const std::u16string& text);
