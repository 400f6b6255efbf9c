#include "tools/config_view/config_view.h"

#include <cstdio>
#include <string_view>

#include "config/config_block.h"
#include "flash/flash_range.h"
#include "tools/common/format_text.h"

namespace {

constexpr unsigned BLOCK_SIZE = 256;

// Erased flash reads as ones, so a field made up entirely of 0xFF was never written and is not
// shown as data.
bool AllErased(const uint8_t* bytes, unsigned width) {
    for (unsigned i = 0; i < width; ++i)
        if (bytes[i] != 0xFF) return false;
    return true;
}

// A text field in quotes up to its zero byte or its end; bytes that do not
// print are shown as \xNN so that a damaged field is still readable. A name
// field normally ends with a zero byte; one that fills its field is noted.
std::string Text(const uint8_t* field, unsigned width, bool zeroTerminated) {
    if (AllErased(field, width)) return "(not set: all 0xFF)";
    std::string text = "\"";
    unsigned length = 0;
    // The width is tested before the byte is read, so a field without a zero byte is never read
    // past its end.
    while (length < width && field[length] != 0) {
        const uint8_t c = field[length++];
        // Escaping these two keeps a quote in the data distinct from the closing one, and a real
        // backslash distinct from the start of a \xNN code.
        if (c == '"' || c == '\\') text += '\\';
        if (c >= 0x20 && c <= 0x7E)
            text += char(c);
        else
            text += FormatText("\\x%02X", c);
    }
    text += "\"";
    if (zeroTerminated && length == width) text += " (fills the field, no zero byte)";
    return text;
}

std::string SasAddress(const uint8_t* sas) {
    if (AllErased(sas, SAS_ADDR_WIDTH)) return "(not set: all 0xFF)";
    std::string text;
    for (unsigned i = 0; i < SAS_ADDR_WIDTH; ++i) text += FormatText("%02X", sas[i]);
    // An NAA 5 name made from a MAC address: 0x5, the 48 address bits, 12 zero bits.
    if ((sas[0] >> 4) == 5 && (sas[6] & 0x0F) == 0 && sas[7] == 0) {
        uint8_t mac[6];
        // The leading 5 shifts the MAC by half a byte, so each MAC byte joins the low nibble of
        // one byte to the high nibble of the next. 50 01 23 45 67 89 A0 00 gives
        // 00-12-34-56-78-9A.
        for (unsigned k = 0; k < 6; ++k) mac[k] = uint8_t(sas[k] << 4 | sas[k + 1] >> 4);
        text += FormatText(" (MAC %02X-%02X-%02X-%02X-%02X-%02X)", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    }
    return text;
}

std::string Item(std::string_view label, const std::string& value) {
    std::string line = "  ";
    line += label;
    // Values line up 16 characters after the indent; a longer label still gets one space.
    line.append(label.size() < 16 ? 16 - label.size() : 1, ' ');
    return line + value + "\n";
}

}  // namespace

bool CarriesBoardIdentity(const uint8_t* block) {
    return !AllErased(block + SERIAL_NUM_OFFSET, SERIAL_NUM_WIDTH) ||
           !AllErased(block + SAS_ADDR_OFFSET, SAS_ADDR_WIDTH * SAS_ADDR_SLOTS);
}

std::string DescribeSerialNumber(const uint8_t* block) {
    return Text(block + SERIAL_NUM_OFFSET, SERIAL_NUM_WIDTH, false);
}

std::string DescribeSasAddress(const uint8_t* block, unsigned slot) {
    return SasAddress(block + SAS_ADDR_OFFSET + SAS_ADDR_WIDTH * slot);
}

std::string DescribeConfigBlock(const uint8_t* block) {
    std::string out = FormatText("Configuration block at 0x%X\n", unsigned(CONFIG_OFFSET));
    // An erased block has no fields to decode (and its 0xFF bytes happen to sum to 0).
    if (AllErased(block, BLOCK_SIZE)) return out + "  (erased: all 256 bytes 0xFF)\n";

    const std::string_view signature(reinterpret_cast<const char*>(block + SIG_STR_OFFSET), SIG_STR_WIDTH);
    std::string sig = Text(block + SIG_STR_OFFSET, SIG_STR_WIDTH, false);
    sig += signature == BLOCK_SIGNATURE ? ", valid" : ", not " + std::string(BLOCK_SIGNATURE);
    out += Item("Signature", sig);

    const uint8_t* flag = block + HBA_FLAG_OFFSET;
    const uint32_t hbaFlag = uint32_t(flag[0]) | uint32_t(flag[1]) << 8 | uint32_t(flag[2]) << 16 |
                             uint32_t(flag[3]) << 24;
    out += Item("hba_flag", FormatText("0x%08X%s", hbaFlag, hbaFlag == DEFAULT_HBA_FLAG ? " (default)" : ""));

    out += Item("Serial number", DescribeSerialNumber(block));
    for (unsigned k = 0; k < SAS_ADDR_SLOTS; ++k) out += Item(FormatText("SAS address %u", k), DescribeSasAddress(block, k));

    out += Item("Vendor (short)", Text(block + VEN_STR_OFFSET, VEN_STR_WIDTH, true));
    out += Item("Vendor (long)", Text(block + VEN_STR_LONG_OFFSET, VEN_STR_LONG_WIDTH, true));
    out += Item("Device", Text(block + DEV_STR_OFFSET, DEV_STR_WIDTH, true));

    unsigned sum = 0;
    for (unsigned i = 0; i < BLOCK_SIZE; ++i) sum += block[i];
    sum &= 0xFF;
    out += Item("Checksum", sum == 0 ? FormatText("0x%02X, holds", block[CHK_SUM_OFFSET])
                                     : FormatText("0x%02X, does not hold (bytes sum to 0x%02X, not 0)",
                                              block[CHK_SUM_OFFSET], sum));
    return out;
}
