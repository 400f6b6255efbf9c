// The simulated SPI flash parts: common status, read, program and erase
// commands, each part with its own sector-erase, chip-erase and
// identification opcodes (sim/flash_parts.cpp).
#include <algorithm>
#include <array>
#include <cstdio>

#include "sim/adapter.h"
#include "sim/part_times.h"

namespace sim {

namespace {

// FLASH_BYTES must stay a whole multiple of this (0x40000 / 0x10000 = 4 sectors): eraseChip fills
// whole sectors, so a remainder would make it run past the end of the cells.
constexpr uint32_t SECTOR_BYTES = 0x10000;

// How each command of the parts is sent: with or without a read, with or
// without the address phase, and how many data bytes.
struct CommandShape {
    const char* name;
    bool read;
    bool address;
    uint8_t minLength, maxLength;
};

// The result covers the opcodes of all parts together: 0x20 has a shape although only one part
// erases sectors with it. A fit therefore does not mean that the part at hand obeys; transfer
// compares with that part's own opcodes and ignores the others.
std::optional<CommandShape> ShapeOf(uint8_t opcode) {
    switch (opcode) {
        case OPCODE_WREN: return CommandShape{"write enable", false, false, 0, 0};
        case OPCODE_WRDI: return CommandShape{"write disable", false, false, 0, 0};
        case OPCODE_RDSR: return CommandShape{"status read", true, false, 1, 1};
        case OPCODE_WRSR: return CommandShape{"status write", false, false, 1, 1};
        case OPCODE_READ: return CommandShape{"read", true, true, 0, 4};
        case OPCODE_PP: return CommandShape{"program", false, true, 0, 4};
        default: break;
    }
    // The opcodes of some parts only.
    for (const PartDescription& part : FlashParts()) {
        if (opcode == part.sectorErase) return CommandShape{"sector erase", false, true, 0, 0};
        if (opcode == part.chipErase) return CommandShape{"chip erase", false, false, 0, 0};
        if (opcode == part.identify) return CommandShape{"identification", true, true, 2, 2};
    }
    return std::nullopt;
}

bool IsIdentification(uint8_t opcode) {
    for (const PartDescription& part : FlashParts())
        if (opcode == part.identify) return true;
    return false;
}

// What every opcode's command must look like, worked out once before main
// (the parts' table is a constant): every command of a run is checked against it.
struct OpcodeRule {
    std::optional<CommandShape> shape;
    bool identification;  // takes address 0 only
};

std::array<OpcodeRule, 256> MakeOpcodeRules() {
    std::array<OpcodeRule, 256> rules{};
    for (unsigned opcode = 0; opcode < rules.size(); ++opcode)
        rules[opcode] = {ShapeOf(uint8_t(opcode)), IsIdentification(uint8_t(opcode))};
    return rules;
}

const std::array<OpcodeRule, 256> OPCODE_RULES = MakeOpcodeRules();

bool FitsItsShape(const OpcodeRule& rule, bool read, bool hasAddress, unsigned length) {
    const std::optional<CommandShape>& shape = rule.shape;
    return shape && read == shape->read && hasAddress == shape->address && length >= shape->minLength &&
           length <= shape->maxLength;
}

// Equal bounds give a single number, so a command as sent, with its length passed twice, reads "no
// read, no address, length 1", while a rule may read "a read, an address, length 0 to 4".
std::string Describe(bool read, bool address, unsigned minLength, unsigned maxLength) {
    std::string text = std::string(read ? "a read" : "no read") + (address ? ", an address" : ", no address");
    text += ", length " + std::to_string(minLength);
    if (maxLength != minLength) text += " to " + std::to_string(maxLength);
    return text;
}

}  // namespace

bool FlashPart::fitsShape(uint8_t opcode, bool read, const std::optional<uint32_t>& address, unsigned length) {
    const OpcodeRule& rule = OPCODE_RULES[opcode];
    // The order matters: an identification shape demands an address phase, so once the shape fits,
    // *address holds a value.
    return FitsItsShape(rule, read, address.has_value(), length) && (!rule.identification || *address == 0);
}

std::optional<std::string> FlashPart::shapeFault(uint8_t opcode, bool read, const std::optional<uint32_t>& address,
                                                  unsigned length) {
    if (fitsShape(opcode, read, address, length)) return std::nullopt;
    const OpcodeRule& rule = OPCODE_RULES[opcode];
    const std::optional<CommandShape>& shape = rule.shape;
    const bool hasAddress = address.has_value();
    // True here means that only the address is wrong, since fitsShape has already failed; it also
    // guarantees that there is an address to print.
    const bool fits = FitsItsShape(rule, read, hasAddress, length);
    char head[48];
    std::snprintf(head, sizeof head, "opcode 0x%02X", opcode);
    if (fits) {
        char sent[80];
        std::snprintf(sent, sizeof sent, " (identification) sent with address 0x%05X; it takes address 0",
                      unsigned(*address));
        return std::string(head) + sent;
    }
    const std::string sent = Describe(read, hasAddress, length, length);
    if (!shape) return std::string(head) + " is no command of the flash parts (sent with " + sent + ")";
    return std::string(head) + " (" + shape->name + ") sent with " + sent + "; it takes " +
           Describe(shape->read, shape->address, shape->minLength, shape->maxLength);
}

bool FlashFaults::any() const {
    return noPart || identifier || goStuck || goStuckOpcode || alwaysBusy || busyAfterOpcode || latchNeverSets ||
           stuckProtection || readFlipAt || eraseDeadSector || programDeadAt;
}

FlashPart::FlashPart(ChipType type) : type(type) {}

uint8_t FlashPart::statusRegister() const {
    // The busy bit is worked out afresh on each call, so it follows the clock. Stuck protection is
    // only laid over the result: status keeps what was written, and clearing the fault uncovers it
    // again.
    return uint8_t((status & ~SR_BUSY) | (busy() ? SR_BUSY : 0) | (faults.stuckProtection & SR_PROTECT_MASK));
}

// Goes through statusRegister rather than status, so stuck protection bits block programs and
// erases too. One protection bit is enough to protect the whole part.
bool FlashPart::protectedNow() const { return (statusRegister() & SR_PROTECT_MASK) != 0; }

void FlashPart::endWriteCycle(uint8_t cycle) {
    ++writeCycles_;
    status &= ~SR_WRITE_LATCH;
    busyReadsLeft = busyStatusReads;
    if (time && time->timing() != Timing::Off) {
        const CycleTime& t = TimesOf(type).of(WriteCycle(cycle));
        // Widened before the multiplication: 5,000,000 microseconds become 5,000,000,000 clock
        // units, more than 32 bits hold.
        busyUntil_ = time->now() + uint64_t(time->timing() == Timing::Slowest ? t.maximumUs : t.typicalUs) * 1000;
    }
}

bool FlashPart::transfer(uint8_t opcode, const std::optional<uint32_t>& address, const uint8_t* out, unsigned outLength,
                         uint8_t* in, unsigned inLength) {
    if (faults.noPart) return false;
    std::fill(in, in + inLength, 0xFF);
    const PartDescription& own = DescriptionOf(type);
    // Status reads are answered ahead of the busy test, or polling could never watch a write cycle
    // end.
    if (opcode == OPCODE_RDSR) {
        readStatus(in, inLength);
        return true;
    }
    if (busy()) return true;  // a part in a write cycle answers status reads only
    const bool latch = status & SR_WRITE_LATCH;
    const unsigned cycles = writeCycles_;
    if (opcode == own.identify && address.value_or(0) == 0) {
        const uint16_t id = faults.identifier.value_or(own.identifier);
        // Low byte first: identifier 0x631F is received as 0x1F, 0x63, and repeats if more bytes
        // are asked for.
        for (unsigned i = 0; i < inLength; ++i) in[i] = uint8_t(i % 2 ? id >> 8 : id);
    } else if (opcode == OPCODE_WREN) {
        if (!faults.latchNeverSets) status |= SR_WRITE_LATCH;
    } else if (opcode == OPCODE_WRDI) {
        status &= ~SR_WRITE_LATCH;
    } else if (opcode == OPCODE_READ && address) {
        for (unsigned i = 0; i < inLength; ++i) {
            // Reading runs on from the last address to the first: 0x3FFFF + 1 becomes 0.
            const uint32_t a = (*address + i) % FLASH_BYTES;
            in[i] = contents[a] ^ (faults.readFlipAt == a ? 0xFF : 0x00);
        }
    } else if (opcode == OPCODE_WRSR && latch) {
        writeStatus(out, outLength);
    } else if (opcode == OPCODE_PP && latch && address) {
        program(*address, out, outLength);
    } else if (opcode == own.sectorErase && latch && address) {
        eraseSector(*address);
    } else if (opcode == own.chipErase && latch) {
        eraseChip();
    }
    // endWriteCycle moves the count, so a difference means that this command really ran a write
    // cycle. A program sent without the latch leaves it alone and does not make the part stick.
    if (writeCycles_ != cycles && faults.busyAfterOpcode == opcode) stuckBusy_ = true;
    return true;
}

void FlashPart::readStatus(uint8_t* in, unsigned inLength) {
    for (unsigned i = 0; i < inLength; ++i) in[i] = statusRegister();
    // Counted down after the bytes are filled in: with busyStatusReads at 3 and no other cause of
    // busy, three status reads show busy and the fourth does not. One transaction counts once,
    // whatever its length.
    if (busyReadsLeft > 0) --busyReadsLeft;
}

void FlashPart::writeStatus(const uint8_t* out, unsigned outLength) {
    // Not subject to protectedNow, as this is the way protection gets lifted. Bits outside
    // WRITABLE_STATUS in the sent byte are dropped.
    if (outLength > 0) status = uint8_t((status & ~WRITABLE_STATUS) | (out[0] & WRITABLE_STATUS));
    endWriteCycle(uint8_t(WriteCycle::StatusWrite));
}

// Programming can only clear bits.
void FlashPart::program(uint32_t address, const uint8_t* out, unsigned outLength) {
    // A protected part keeps its contents but still runs the cycle below, so the latch clears and
    // busy shows as after a program that worked; only reading back tells the difference.
    if (!protectedNow()) {
        for (unsigned i = 0; i < outLength; ++i) {
            const uint32_t a = (address + i) % FLASH_BYTES;
            if (faults.programDeadAt != a) contents[a] &= out[i];
        }
    }
    endWriteCycle(uint8_t(WriteCycle::Program));
}

void FlashPart::eraseSector(uint32_t address) {
    // Any address within a sector selects it: 0x2ABCD / 0x10000 = 2. The modulo keeps the result
    // within 0 to 3.
    const uint32_t sector = (address % FLASH_BYTES) / SECTOR_BYTES;
    if (!protectedNow() && faults.eraseDeadSector != sector) {
        auto first = contents.begin() + sector * SECTOR_BYTES;
        std::fill(first, first + SECTOR_BYTES, 0xFF);
    }
    endWriteCycle(uint8_t(WriteCycle::SectorErase));
}

void FlashPart::eraseChip() {
    for (uint32_t a = 0; a < FLASH_BYTES; a += SECTOR_BYTES) {
        // A dead sector is skipped alone; the others are still erased, all in one write cycle.
        if (protectedNow() || faults.eraseDeadSector == a / SECTOR_BYTES) continue;
        std::fill(contents.begin() + a, contents.begin() + a + SECTOR_BYTES, 0xFF);
    }
    endWriteCycle(uint8_t(WriteCycle::ChipErase));
}

}  // namespace sim
