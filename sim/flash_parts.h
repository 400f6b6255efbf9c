// The simulated flash parts as the simulator itself knows them: each part's
// name, type code, own opcodes and identifier, and the commands all of them
// share. It is kept apart from the program's chip table on purpose, so that a
// test can hold the two against each other.
#pragma once

#include <cstdint>
#include <span>

#include "flash/status_register_bits.h"

namespace sim {

// The parts by the type code the adapters give them.
enum class ChipType : uint8_t { AT25F2048 = 1, Winbond = 3, PM25LV020 = 5, PM25LD020C = 6 };

// The commands every part has.
constexpr uint8_t OPCODE_WRSR = 0x01, OPCODE_PP = 0x02, OPCODE_READ = 0x03, OPCODE_WRDI = 0x04, OPCODE_RDSR = 0x05,
                  OPCODE_WREN = 0x06;

struct PartDescription {
    ChipType type;
    const char* name;  // as bench.json and tvnbench name it
    uint8_t sectorErase;
    uint8_t chipErase;
    uint8_t identify;
    uint16_t identifier;  // first byte sent in bits 7:0
};

// Every simulated part, one entry each.
std::span<const PartDescription> FlashParts();
const PartDescription& DescriptionOf(ChipType type);

}  // namespace sim
