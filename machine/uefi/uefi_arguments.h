// The shell's words of the command line, as the program's argc and argv.
#pragma once

#include "machine/uefi/uefi_services.h"

// Converts the shell's UCS-2 words (Argv[0] names the program) into ASCII
// words in storage of this file, argv[0] being "TVNPROG", and returns their
// number. A word that is not ASCII, or a command line too long for the
// storage, gives the single word "" after the program name instead, which
// the command line refuses with the short help.
int ConvertArguments(const CHAR16* const* words, UINTN count, char*** argv);
