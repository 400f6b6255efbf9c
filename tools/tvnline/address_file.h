// The address file "tvnmac" as /m reads it: the last address handed out, a
// separator, the limit address and an unused byte; a byte beyond the file's
// end counts as 0x1A. What the next allocation will do follows from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tvnline/mac_text.h"

namespace tvnline {

constexpr size_t ADDRESS_FILE_BYTES = 14;
constexpr uint8_t MISSING_BYTE = 0x1A;
// The separator (byte 6) as "mac init" writes it; /m writes 0x00 there with
// every address it hands out and never reads it.
constexpr uint8_t NOTHING_HANDED_OUT = 0xFF;

struct AddressFile {
    size_t size;         // bytes the file holds (ADDRESS_FILE_BYTES + 1 stands for "more")
    Mac last;            // bytes 0-5
    Mac limit;           // bytes 7-12
    uint32_t next;       // sequence of the next address: last's plus one, up to 0x1000000
    uint32_t remaining;  // addresses still to be handed out
    bool untouched;      // the separator still says that no /m has handed out an address
};

// BYTES: the whole file; the allocation reads its first ADDRESS_FILE_BYTES.
AddressFile ReadAddressFile(const std::vector<uint8_t>& bytes);

// The lines of "tvnline mac show": the addresses, the count and every oddity
// the allocation would trip on, in words.
std::vector<std::string> DescribeAddressFile(const AddressFile& file);

// The 14 bytes after which the first /m hands out FIRST and the last one LAST,
// or an error when no file can say that.
struct AddressRange {
    std::vector<uint8_t> bytes;
    std::string error;
};
AddressRange MakeAddressRange(const Mac& first, const Mac& last);

}  // namespace tvnline
