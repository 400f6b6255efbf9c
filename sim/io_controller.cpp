/*
 * Turns port accesses into flash commands. A command takes three writes in order: the arm value to
 * the control register, the command word, then arm and go together; step_ follows that order, and
 * a write out of turn is reported as a fault. Data to send must be in the data register before go,
 * and received data is read there once the go bit has cleared. With tracing on, the same register
 * work runs first and a trace line follows.
 */
#include "sim/io_controller.h"

namespace sim {

IoController::IoController(Machine& machine, const AdapterSpec& adapterSpec)
    : Adapter(machine, adapterSpec), base_(uint16_t(adapterSpec.bar & 0xFFF8)) {}

bool IoController::claimsPort(uint16_t port) const {
    // The sums are cut back to 16 bits because they are computed as int: with base 0xFFF8, the
    // control register is at port 0x0008, which an uncut 0x10008 would never match.
    return port == uint16_t(base_ + CONTROL) || port == uint16_t(base_ + COMMAND) || port == uint16_t(base_ + DATA);
}

uint32_t IoController::readPort(uint16_t port, unsigned width) {
    return tracing() ? tracedRead(port, width) : readRegister(port, width);
}

uint32_t IoController::tracedRead(uint16_t port, unsigned width) {
    const uint32_t value = readRegister(port, width);
    traceLine(false, "port", port, width, value);
    return value;
}

void IoController::writePort(uint16_t port, unsigned width, uint32_t value) {
    if (tracing()) return tracedWrite(port, width, value);
    writeRegister(port, width, value);
}

void IoController::tracedWrite(uint16_t port, unsigned width, uint32_t value) {
    writeRegister(port, width, value);
    traceLine(true, "port", port, width, value);
}

uint32_t IoController::readRegister(uint16_t port, unsigned width) {
    ++registerAccesses;
    if (width != 4) fault("%u-byte read of port 0x%X", width, port);
    const uint16_t offset = uint16_t(port - base_);
    if (offset == CONTROL) return CTRL_ARM | (goBitOnRead() ? CTRL_GO : 0);
    if (offset == COMMAND) return commandWord_;
    if (running()) fault("data register read before the command completed");
    return rxData;
}

void IoController::writeRegister(uint16_t port, unsigned width, uint32_t value) {
    ++registerAccesses;
    if (width != 4) fault("%u-byte write of port 0x%X", width, port);
    const uint16_t offset = uint16_t(port - base_);
    if (offset == CONTROL) {
        writeControl(value);
    } else if (offset == COMMAND) {
        writeCommand(value);
    } else {
        if (running()) fault("data register written while a command runs");
        txData = value;
    }
}

void IoController::writeControl(uint32_t value) {
    if (running()) fault("control register written (0x%08X) while a command runs", value);
    if (value == CTRL_ARM) {
        step_ = Step::Armed;
    } else if (value == (CTRL_ARM | CTRL_GO)) {
        if (step_ != Step::Loaded)
            fault("go written without the 0x%08X control write and a command-register write before it", CTRL_ARM);
        else
            go();
        // Every go ends the sequence, started or refused, so the next command has to be armed
        // again.
        step_ = Step::Idle;
    } else {
        fault("control register written with 0x%08X", value);
        step_ = Step::Idle;
    }
}

void IoController::writeCommand(uint32_t value) {
    if (running()) fault("command register written while a command runs");
    if (step_ != Step::Armed) fault("command register written without the 0x%08X control write before it", CTRL_ARM);
    commandWord_ = value;
    // Only the first command word after arming counts as loaded. A second one drops the sequence
    // to Idle, and the go after it is refused.
    step_ = step_ == Step::Armed ? Step::Loaded : Step::Idle;
}

// Command word: opcode 31:24, read 23, address phase 22, length 21:19,
// bit 18 reserved, address 17:0 (zero without an address phase).
void IoController::go() {
    // For example, 0x03E12345 is opcode 0x03 with read and address phase set, length 4 and address
    // 0x12345. The length field could hold up to 7, but the data registers carry four bytes.
    const uint32_t w = commandWord_;
    const bool read = w & 0x00800000, hasAddress = w & 0x00400000;
    const unsigned length = (w >> 19) & 7;
    const uint32_t address = w & 0x3FFFF;
    if (length > 4 || (w & 0x00040000) || (!hasAddress && address != 0)) {
        fault("bad command word 0x%08X", w);
        return;
    }
    start(uint8_t(w >> 24), read, length, hasAddress ? std::optional<uint32_t>(address) : std::nullopt);
}

}  // namespace sim
