/*
 * Works out what an address file will lead to and builds the bytes of a new one, without touching
 * any file itself. ReadAddressFile decodes the bytes into an AddressFile, DescribeAddressFile puts
 * that into words, and MakeAddressRange goes the other way, from a first and last address to the
 * bytes. All three count with the last three bytes of an address only; the first three are a fixed
 * prefix.
 */
#include "tools/tvnline/address_file.h"

#include "tools/common/format_text.h"

namespace tvnline {

namespace {

const char LIMIT_ERROR[] = "Error: MAC address exceeds the Limit";

std::string Prefix(const Mac& mac) { return FormatText("%02X-%02X-%02X", mac[0], mac[1], mac[2]); }

}  // namespace

AddressFile ReadAddressFile(const std::vector<uint8_t>& bytes) {
    uint8_t b[ADDRESS_FILE_BYTES];
    // Fills the gap of a short file, so the code below can index all 14 places whatever the
    // length.
    for (size_t i = 0; i < ADDRESS_FILE_BYTES; ++i) b[i] = i < bytes.size() ? bytes[i] : MISSING_BYTE;
    AddressFile file{};
    // Capped at 15, which is enough to tell a file that is too long from one that fits.
    file.size = std::min(bytes.size(), ADDRESS_FILE_BYTES + 1);
    file.last = {b[0], b[1], b[2], b[3], b[4], b[5]};
    file.limit = {b[7], b[8], b[9], b[10], b[11], b[12]};
    file.next = SequenceOf(file.last) + 1;
    const uint32_t limit = SequenceOf(file.limit);
    // The limit itself is still handed out, hence the + 1. With last at 00-00-0F and limit at
    // 00-00-12, next is 0x10 and 3 remain. Testing first keeps the unsigned subtraction from
    // wrapping when the limit lies below next.
    file.remaining = limit >= file.next ? limit - file.next + 1 : 0;
    file.untouched = bytes.size() > 6 && bytes[6] == NOTHING_HANDED_OUT;
    return file;
}

std::vector<std::string> DescribeAddressFile(const AddressFile& file) {
    std::vector<std::string> lines;
    lines.push_back("last handed out: " + (file.untouched ? std::string("none yet") : FormatMac(file.last)));
    // Remaining addresses imply that next is at most the limit, so it fits into three bytes. A
    // next of 0x1000000 always leaves 0 and never reaches WithSequence.
    if (file.remaining > 0)
        lines.push_back("next:            " + FormatMac(WithSequence(file.last, file.next)));
    else
        lines.push_back("next:            none");
    lines.push_back("limit:           " + FormatMac(file.limit) + " (inclusive)");
    lines.push_back(FormatText("remaining:       %u", file.remaining));

    if (file.size == 0)
        lines.push_back("note: the file is empty; every byte reads as 1A");
    else if (file.size < ADDRESS_FILE_BYTES)
        lines.push_back(FormatText("note: the file holds %zu of %zu bytes; each missing byte reads as 1A", file.size,
                                   ADDRESS_FILE_BYTES));
    else if (file.size > ADDRESS_FILE_BYTES)
        lines.push_back(FormatText("note: the file is longer than %zu bytes; the bytes after them are never read",
                                   ADDRESS_FILE_BYTES));
    if (file.remaining == 0)
        lines.push_back(std::string("note: the range is used up; the next /m ends with \"") + LIMIT_ERROR + "\"");
    if (!SamePrefix(file.last, file.limit))
        lines.push_back("note: the limit begins with " + Prefix(file.limit) + ", the addresses with " +
                        Prefix(file.last) + "; only the last three bytes are compared, the prefix never changes");
    return lines;
}

AddressRange MakeAddressRange(const Mac& first, const Mac& last) {
    if (!SamePrefix(first, last))
        return {{}, "--first and --last begin with different prefixes (" + Prefix(first) + ", " + Prefix(last) +
                        "); every address of a range keeps the prefix"};
    // Equal addresses pass and give a range of one.
    if (SequenceOf(first) > SequenceOf(last)) return {{}, "--first " + FormatMac(first) + " lies above --last " + FormatMac(last)};
    // The file holds the address before the first one to hand out; for a
    // first address ending in 00-00-00 that would carry into the prefix.
    if (SequenceOf(first) == 0)
        return {{}, "--first " + FormatMac(first) +
                        " cannot be handed out: the address before it would need a carry into the prefix"};
    // For a range from 00-00-10 to 00-00-1F this stores 00-00-0F, and reading the file back gives
    // next 0x10 and 16 remaining.
    const Mac before = WithSequence(first, SequenceOf(first) - 1);
    std::vector<uint8_t> bytes(before.begin(), before.end());
    bytes.push_back(NOTHING_HANDED_OUT);
    bytes.insert(bytes.end(), last.begin(), last.end());
    bytes.push_back(0x00);
    return {bytes, ""};
}

}  // namespace tvnline
