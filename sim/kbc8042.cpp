/*
 * Models the controller's two ports as a handshake moved on by status reads. A write fills the
 * input buffer, and status reads count down until it is free; a write before that is reported and
 * dropped. A command byte decides what follows: the output port is delivered as a data byte, or
 * the next data byte sets it and with it the A20 gate.
 */
#include "sim/kbc8042.h"

#include <cstdio>

namespace sim {

uint8_t Kbc8042::outputPort() const {
    return uint8_t((outputPortOtherBits & ~OUTPUT_PORT_A20) | (machine_.a20.controllerOutput ? OUTPUT_PORT_A20 : 0));
}

void Kbc8042::keyboardSends(uint8_t byte) {
    outputByte_ = byte;
    outputFull_ = true;
}

uint32_t Kbc8042::readPort(uint16_t port, unsigned) {
    if (port == DATA_PORT) {
        // Only the full flag is cleared; reading again without a new byte returns the old one.
        outputFull_ = false;
        return outputByte_;
    }
    if (busyReadsLeft_ > 0) --busyReadsLeft_;
    // Tested after the countdown, so the status read that finds the input buffer free also shows
    // the answer waiting.
    if (!inputFull() && outputPending_) {
        outputPending_ = false;
        keyboardSends(outputPort());
    }
    return uint8_t((outputFull_ ? STATUS_OUTPUT_FULL : 0) | (inputFull() ? STATUS_INPUT_FULL : 0));
}

// A byte written while the input buffer is still full is lost on a real 8042.
void Kbc8042::acceptWrite() { busyReadsLeft_ = inputBusyReads; }

void Kbc8042::writePort(uint16_t port, unsigned, uint32_t value) {
    const uint8_t byte = uint8_t(value);
    char what[80];
    if (inputFull()) {
        std::snprintf(what, sizeof what, "8042: byte 0x%02X written to port 0x%02X while the input buffer is full",
                      byte, port);
        machine_.protocolFault(what);
        return;
    }
    acceptWrite();
    if (port == STATUS_PORT) {
        // Each command sets both flags anew, so one sent between D1h and its data byte cancels the
        // pending output port write.
        expectOutputPort_ = byte == CMD_WRITE_OUTPUT_PORT;
        outputPending_ = byte == CMD_READ_OUTPUT_PORT;
        return;
    }
    if (!expectOutputPort_) return;  // a byte for the keyboard itself
    expectOutputPort_ = false;
    if (!(byte & OUTPUT_PORT_RESET)) {
        std::snprintf(what, sizeof what, "8042: output port 0x%02X written with the reset line (bit 0) low", byte);
        machine_.protocolFault(what);
    }
    outputPortOtherBits = uint8_t(byte & ~OUTPUT_PORT_A20);
    machine_.a20.controllerOutput = (byte & OUTPUT_PORT_A20) != 0;
    machine_.noteStateChange();
}

}  // namespace sim
