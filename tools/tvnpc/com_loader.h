// Loading a .COM program as DOS does: a program segment prefix (PSP) with the
// command tail at offset 80h, the file from offset 100h, CS = DS = ES = SS =
// the PSP's segment, SP at FFFEh with the return address 0 on the stack, and
// an environment block that names the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/tvnpc/emulated_cpu.h"

namespace tvnpc {

constexpr uint16_t ENVIRONMENT_SEGMENT = 0x0FF0;
constexpr uint16_t PROGRAM_SEGMENT = 0x1000;
constexpr uint16_t COM_ENTRY = 0x100;
constexpr size_t MAX_COM_SIZE = 0xFF00 - 2;  // the segment above the PSP, less the stack word

// The command tail for WORDS: each word behind a blank, a word with blanks in
// quotes. Empty when it exceeds the 126 characters a tail holds.
std::optional<std::string> CommandTail(const std::vector<std::string>& words);

// Puts PSP, environment and program into memory and sets the registers.
// Returns false when the image does not fit.
bool LoadCom(EmulatedCpu& cpu, const std::vector<uint8_t>& image, const std::string& tail,
             const std::string& programName);

}  // namespace tvnpc
