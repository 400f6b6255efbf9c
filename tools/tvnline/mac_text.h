// A 48-bit MAC address as the production line writes it: six hexadecimal
// pairs joined by "-", most significant byte first (AA-BB-CC-DD-EE-FF).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tvnline {

using Mac = std::array<uint8_t, 6>;

// Accepts upper- or lower-case digits, exactly two per byte.
std::optional<Mac> ParseMac(const std::string& text);
// Upper-case pairs, as in the log's /m records.
std::string FormatMac(const Mac& mac);

// The three bytes after the prefix as one 24-bit number.
inline uint32_t SequenceOf(const Mac& mac) { return uint32_t(mac[3]) << 16 | uint32_t(mac[4]) << 8 | mac[5]; }
inline bool SamePrefix(const Mac& a, const Mac& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
Mac WithSequence(const Mac& prefix, uint32_t sequence);

}  // namespace tvnline
