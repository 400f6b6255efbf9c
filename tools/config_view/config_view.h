// Readable text of an adapter's configuration block, for a service engineer
// who wants to see what /x, /p, /m and /mv left in the flash.
#pragma once

#include <cstdint>
#include <string>

// block256: the 256 bytes at flash offset 0x3FF00. The text has a heading and
// one line per item (signature, hba_flag, serial number, the eight SAS
// addresses, the three names, checksum), each ending with "\n"; an erased
// block is one line that says so instead of the items.
std::string DescribeConfigBlock(const uint8_t* block256);

// Whether the block holds a board's own identity: a serial number or a SAS
// address (any of their bytes other than 0xFF, as /x and /p leave them).
bool CarriesBoardIdentity(const uint8_t* block256);
// The items as DescribeConfigBlock shows them: "\"ABC...\"", "(not set: all 0xFF)",
// "512345600002B000 (MAC 12-34-56-00-00-2B)".
std::string DescribeSerialNumber(const uint8_t* block256);
std::string DescribeSasAddress(const uint8_t* block256, unsigned slot);
