// How the bench writes its values as text, in bench.json and on tvnbench's
// command line: hexadecimal numbers, byte groups, controller kinds, chip names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/adapter.h"

namespace benchdir {

// "1E5A", "0x1e5a": one to eight hexadecimal digits after an optional "0x".
std::optional<uint32_t> ParseHex(std::string_view text);
// "0x" and DIGITS upper-case hexadecimal digits.
std::string FormatHex(uint32_t value, int digits);

// Bytes as pairs of hexadecimal digits, blanks between them optional: "53 FF 00 F0".
std::optional<std::vector<uint8_t>> ParseBytes(std::string_view text);
std::string FormatBytes(const uint8_t* bytes, size_t count);

// The days of MONTH (1 to 12) in YEAR of the Gregorian calendar.
unsigned DaysInMonth(unsigned year, unsigned month);

// "io" and "memory".
std::optional<sim::ControllerKind> ParseKind(std::string_view text);
const char* KindName(sim::ControllerKind kind);

// The names of the simulated parts (sim::FlashParts), which are the chip table's.
std::optional<sim::ChipType> ParseChip(std::string_view text);
const char* ChipName(sim::ChipType chip);
std::string ChipNameList();  // for messages: "AT25F2048, Winbond, ..."
std::string MachineSpeedList();  // for messages: "486, modern-dos, modern-uefi"

}  // namespace benchdir
