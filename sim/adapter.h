// A simulated SAS host adapter: its PCI function, its SPI controller (I/O or
// memory kind) and the flash part behind it, with the faults a test or the
// bench can put into it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/machine.h"

namespace sim {

enum class ControllerKind : uint8_t { Io = 0, Mmio = 1 };

// The four flash parts, by the type code the chip table gives them.
enum class ChipType : uint8_t { AT25F2048 = 1, Winbond = 3, PM25LV020 = 5, PM25LD020C = 6 };

constexpr uint32_t FLASH_BYTES = 0x40000;

// Faults kept by the bench until cleared. Every field's default is "no fault".
struct FlashFaults {
    bool noPart = false;                      // nothing answers on the SPI bus
    std::optional<uint16_t> identifier;       // the part answers this identifier instead of its own
    bool goStuck = false;                     // the controller's go bit never clears, for every command
    std::optional<uint8_t> goStuckOpcode;     // ... or only for commands with this opcode
    bool alwaysBusy = false;                  // the status register's busy bit never clears
    bool latchNeverSets = false;              // write enable does not set the latch
    uint8_t stuckProtection = 0;              // protection bits (of 0x8C) that a status write cannot clear
    std::optional<uint32_t> readFlipAt;       // a read returns this address's byte inverted
    std::optional<uint8_t> eraseDeadSector;   // a sector erase (0-3) that changes nothing
    std::optional<uint32_t> programDeadAt;    // a program that leaves this address unchanged

    bool any() const;
};

// The flash part on the SPI bus of one controller.
class FlashPart {
public:
    explicit FlashPart(ChipType type);

    // One SPI transaction: opcode, an optional 24-bit address phase, bytes sent
    // after it, bytes received. An opcode the part does not have is ignored and
    // receives 0xFF. Returns false when nothing answers (no part on the bus).
    bool transfer(uint8_t opcode, std::optional<uint32_t> address, const uint8_t* out, unsigned outLength,
                  uint8_t* in, unsigned inLength);

    ChipType type;
    std::vector<uint8_t> contents;   // FLASH_BYTES, erased (0xFF) at start
    uint8_t status = 0;              // bits 2, 3, 4 and 7 survive a power cycle; 0 busy and 1 latch do not
    unsigned busyStatusReads = 0;    // status reads a program, erase or status write stays busy
    FlashFaults faults;
};

// Where and what an adapter is.
struct AdapterSpec {
    ControllerKind kind = ControllerKind::Io;
    uint16_t vendorId = 0x1E5A;
    uint16_t deviceId = 0x4100;
    ChipType chip = ChipType::AT25F2048;
    uint8_t bus = 1;
    uint8_t devFunc = 0;
    uint32_t bar = 0;  // base address register at configuration offset 0x18
};

class Adapter : public virtual Device {
public:
    AdapterSpec spec;
    FlashPart flash{ChipType::AT25F2048};
    unsigned completionReads = 0;  // control reads before a command reports completion

    // Counters of the controller since the last reset of them.
    uint64_t commands = 0;          // commands started
    uint64_t registerAccesses = 0;  // register reads and writes
    void resetCounters() { commands = registerAccesses = 0; }

protected:
    Adapter() = default;
};

// Creates the adapter, adds its PCI function to the machine's PCI BIOS and
// attaches its controller to port space (I/O kind) or physical memory (memory kind).
Adapter& AddAdapter(Machine& machine, const AdapterSpec& spec);

}  // namespace sim
