/*
 * Converts bench values to text and back, with no state shared between calls. A parser returns
 * nothing unless it can take the whole text, so callers test the result. Numbers and byte groups
 * share one digit reader that accepts either case, while the formatters write upper case. Chip and
 * machine names come from the simulator's tables.
 */
#include "tools/benchdir/bench_values.h"

#include <cstdio>

namespace benchdir {

namespace {

std::optional<unsigned> HexDigit(char c) {
    if (c >= '0' && c <= '9') return unsigned(c - '0');
    if (c >= 'a' && c <= 'f') return unsigned(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return unsigned(c - 'A' + 10);
    return std::nullopt;
}

}  // namespace

std::optional<uint32_t> ParseHex(std::string_view text) {
    // A bare "0x" keeps its prefix and then fails on the 'x', which is no digit.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    // Nine digits would shift the first one out of the 32 bits, so even leading zeros count
    // towards the eight.
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        auto digit = HexDigit(c);
        if (!digit) return std::nullopt;
        value = value << 4 | *digit;
    }
    return value;
}

std::string FormatHex(uint32_t value, int digits) {
    char text[16];
    // DIGITS is a minimum: 0x1E5A with 2 digits still gives "0x1E5A".
    std::snprintf(text, sizeof text, "0x%0*X", digits, unsigned(value));
    return text;
}

// Empty or blank text gives an empty vector, not a failure, so a caller that needs a certain count
// must check it.
std::optional<std::vector<uint8_t>> ParseBytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    int high = -1;  // the first digit of a pair, -1 between pairs
    for (char c : text) {
        if (c == ' ') {
            if (high >= 0) return std::nullopt;  // a lone digit
            continue;
        }
        auto digit = HexDigit(c);
        if (!digit) return std::nullopt;
        if (high >= 0) {
            // "53" arrives as 5, then 3: 5 << 4 | 3 is 0x53.
            bytes.push_back(uint8_t(high << 4 | int(*digit)));
            high = -1;
        } else {
            high = int(*digit);
        }
    }
    if (high >= 0) return std::nullopt;
    return bytes;
}

std::string FormatBytes(const uint8_t* bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        if (i) text += ' ';
        text += pair;
    }
    return text;
}

unsigned DaysInMonth(unsigned year, unsigned month) {
    static constexpr unsigned DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // MONTH indexes the table unchecked, so it must be in range already. February has 29 days in
    // 2000 but 28 in 1900.
    return month == 2 && leap ? 29 : DAYS[month - 1];
}

std::optional<sim::ControllerKind> ParseKind(std::string_view text) {
    if (text == "io") return sim::ControllerKind::Io;
    if (text == "memory") return sim::ControllerKind::Mmio;
    return std::nullopt;
}

const char* KindName(sim::ControllerKind kind) { return kind == sim::ControllerKind::Io ? "io" : "memory"; }

std::optional<sim::ChipType> ParseChip(std::string_view text) {
    for (const sim::PartDescription& part : sim::FlashParts())
        if (text == part.name) return part.type;
    return std::nullopt;
}

const char* ChipName(sim::ChipType chip) { return sim::DescriptionOf(chip).name; }

std::string ChipNameList() {
    std::string list;
    for (const sim::PartDescription& part : sim::FlashParts()) {
        if (!list.empty()) list += ", ";
        list += part.name;
    }
    return list;
}

std::string MachineSpeedList() {
    std::string list;
    for (const sim::MachineSpeed& s : sim::MachineSpeeds()) list += (list.empty() ? "" : ", ") + std::string(s.name);
    return list;
}

}  // namespace benchdir
