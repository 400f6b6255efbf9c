/*
 * Holds the constant table of the simulated parts and looks up a part's entry by its type.
 */
#include "sim/flash_parts.h"

#include <array>

namespace sim {

namespace {

// Must stay a compile-time constant: the opcode rules in sim/flash_part.cpp are built from it
// before main.
constexpr std::array<PartDescription, 4> PARTS = {{
    {ChipType::AT25F2048, "AT25F2048", 0x52, 0x62, 0x15, 0x631F},
    {ChipType::Winbond, "Winbond", 0x20, 0xC7, 0xAB, 0x1212},
    {ChipType::PM25LV020, "PM25LV020", 0xD8, 0xC7, 0xAB, 0x7D9D},
    {ChipType::PM25LD020C, "PM25LD020C", 0xD8, 0xC7, 0x90, 0x119D},
}};

}  // namespace

std::span<const PartDescription> FlashParts() { return PARTS; }

const PartDescription& DescriptionOf(ChipType type) {
    for (const PartDescription& part : PARTS)
        if (part.type == type) return part;
    return PARTS[0];  // unreachable for a ChipType of the enumeration
}

}  // namespace sim
