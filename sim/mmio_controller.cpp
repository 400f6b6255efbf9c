/*
 * Serves the SPI controller's registers on the memory bus. An access passes through the traced
 * variant when tracing is on, then to readRegister or writeRegister; a control write goes on to
 * writeControl, which checks the command word and starts the command. Software writes the address
 * and data registers first and the control register last, then waits for the command to complete
 * before it reads the received data.
 */
#include "sim/mmio_controller.h"

namespace sim {

MmioController::MmioController(Machine& machine, const AdapterSpec& adapterSpec)
    : Adapter(machine, adapterSpec), base_(adapterSpec.bar & 0xFFFF0000u) {}

bool MmioController::claimsAddress(uint32_t address) const {
    // The subtraction is unsigned, so an address below the base wraps to a large offset and fails
    // the second test.
    return address - base_ >= CONTROL && address - base_ < READ_DATA + 4;
}

uint32_t MmioController::readMemory(uint32_t address, unsigned width) {
    return tracing() ? tracedRead(address, width) : readRegister(address, width);
}

uint32_t MmioController::tracedRead(uint32_t address, unsigned width) {
    const uint32_t value = readRegister(address, width);
    traceLine(false, "address", address, width, value);
    return value;
}

void MmioController::writeMemory(uint32_t address, unsigned width, uint32_t value) {
    if (tracing()) return tracedWrite(address, width, value);
    writeRegister(address, width, value);
}

void MmioController::tracedWrite(uint32_t address, unsigned width, uint32_t value) {
    writeRegister(address, width, value);
    traceLine(true, "address", address, width, value);
}

uint32_t MmioController::readRegister(uint32_t address, unsigned width) {
    ++registerAccesses;
    const uint32_t offset = address - base_;
    if (width != 4 || offset % 4) fault("%u-byte read at 0x%X", width, address);
    switch (offset) {
        // control_ keeps the go bit as written, so it is masked out and the current state put in:
        // after 0x347 the register reads 0x346 once the bit is down.
        case CONTROL: return (control_ & ~CTRL_GO) | (goBitOnRead() ? CTRL_GO : 0);
        case ADDRESS: return addressRegister_;
        case READ_DATA:
            if (running()) fault("read-data register read before the command completed");
            return rxData;
        // Of the aligned offsets claimed, only write-data is left here; it reads back.
        default: return txData;
    }
}

void MmioController::writeRegister(uint32_t address, unsigned width, uint32_t value) {
    ++registerAccesses;
    const uint32_t offset = address - base_;
    if (width != 4 || offset % 4) fault("%u-byte write at 0x%X", width, address);
    switch (offset) {
        case CONTROL: writeControl(value); break;
        case ADDRESS:
            if (running()) fault("address register written while a command runs");
            addressRegister_ = value;
            addressWritten_ = true;
            break;
        case WRITE_DATA:
            if (running()) fault("write-data register written while a command runs");
            txData = value;
            break;
        default: fault("read-data register written"); break;
    }
}

// Command word: opcode 15:8, length 7:4, bit 3 reserved, read 2, address
// phase 1, go 0; bits 31:16 reserved.
void MmioController::writeControl(uint32_t value) {
    if (running()) fault("control register written (0x%08X) while a command runs", value);
    // Stored before the checks, so even a rejected word reads back.
    control_ = value;
    const unsigned length = (value >> 4) & 0xF;
    const bool read = value & 0x04, hasAddress = value & 0x02;
    if (!(value & CTRL_GO)) {
        fault("control register written without the go bit (0x%08X)", value);
        return;
    }
    // 0x347 passes: opcode 0x03, length 4, read, address phase, go. 0x353 fails, its length being
    // 5.
    if (length > 4 || (value & 0xFFFF0008u)) {
        fault("bad command word 0x%08X", value);
        return;
    }
    if (hasAddress && !addressWritten_) fault("address-phase command 0x%08X without the address written", value);
    // Cleared by each accepted command, with or without an address phase, so the next
    // address-phase command needs a fresh address write. A rejected word leaves it alone.
    addressWritten_ = false;
    // The address is cut to 18 bits; nullopt tells a command without an address phase from one at
    // address 0.
    start(uint8_t(value >> 8), read, length,
          hasAddress ? std::optional<uint32_t>(addressRegister_ & 0x3FFFF) : std::nullopt);
}

}  // namespace sim
