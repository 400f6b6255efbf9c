// Loading a .COM program as DOS does: a program segment prefix (PSP) with the
// command tail at offset 80h, the file from offset 100h, CS = DS = ES = SS =
// the PSP's segment, SP at FFFEh with the return address 0 on the stack, and
// an environment block that names the program in the 256 bytes below the PSP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/tvnpc/emulated_cpu.h"

namespace tvnpc {

// The PSP's segment: where a DOS with a few drivers loaded has its first free
// memory, which is no multiple of 1000h, so that code which takes CS x 16 to
// be 64 KiB aligned fails here as on such a machine.
constexpr uint16_t DEFAULT_PROGRAM_SEGMENT = 0x0C3F;
// The lowest and highest PSP segments: the environment above the BIOS data
// and DOS areas, and the whole 64 KiB segment below 640 KiB.
constexpr uint16_t MIN_PROGRAM_SEGMENT = 0x0080;
constexpr uint16_t MAX_PROGRAM_SEGMENT = 0x9000;
constexpr uint16_t COM_ENTRY = 0x100;
constexpr size_t MAX_COM_SIZE = 0xFF00 - 2;  // the segment above the PSP, less the stack word

// The command tail for WORDS: each word behind a blank, a word with blanks in
// quotes, as the program's start-up splits it again. Empty, with WHY, when no
// tail carries the words: longer than 126 characters, or a word holding a
// double quote (the start-up takes every quote out) or a CR (it ends the tail).
std::optional<std::string> CommandTail(const std::vector<std::string>& words, std::string* why = nullptr);

// Why a program of SIZE bytes cannot be loaded at SEGMENT; empty when it can.
std::string LoadProblem(size_t size, uint32_t segment);

// Puts PSP, environment and program into memory at SEGMENT and sets the
// registers. Returns false when LoadProblem names a problem.
bool LoadCom(EmulatedCpu& cpu, uint16_t segment, const std::vector<uint8_t>& image, const std::string& tail,
             const std::string& programName);

}  // namespace tvnpc
