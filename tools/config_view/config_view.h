// Readable text of an adapter's configuration block, for a service engineer
// who wants to see what /x, /p, /m and /mv left in the flash.
#pragma once

#include <cstdint>
#include <string>

// block256: the 256 bytes at flash offset 0x3FF00. The text has one line per
// item (signature, hba_flag, serial number, the eight SAS addresses, the
// three names, checksum), each ending with "\n".
std::string DescribeConfigBlock(const uint8_t* block256);
