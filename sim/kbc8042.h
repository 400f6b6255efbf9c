// The 8042 keyboard controller as far as the A20 gate needs it: the status
// register at port 0x64, the data port at 0x60, the commands D0h (read output
// port) and D1h (write output port), and output port bit 1 driving the gate.
#pragma once

#include <cstdint>

#include "sim/machine.h"

namespace sim {

class Kbc8042 : public PortDevice {
public:
    static constexpr uint16_t DATA_PORT = 0x60;
    static constexpr uint16_t STATUS_PORT = 0x64;  // read: status, write: command
    static constexpr uint8_t STATUS_OUTPUT_FULL = 0x01;
    static constexpr uint8_t STATUS_INPUT_FULL = 0x02;
    static constexpr uint8_t CMD_READ_OUTPUT_PORT = 0xD0;
    static constexpr uint8_t CMD_WRITE_OUTPUT_PORT = 0xD1;
    static constexpr uint8_t OUTPUT_PORT_RESET = 0x01;  // 0 holds the processor in reset
    static constexpr uint8_t OUTPUT_PORT_A20 = 0x02;

    explicit Kbc8042(Machine& machine) : machine_(machine) {}

    bool claimsPort(uint16_t port) const override { return port == DATA_PORT || port == STATUS_PORT; }
    uint32_t readPort(uint16_t port, unsigned width) override;
    void writePort(uint16_t port, unsigned width, uint32_t value) override;

    // A byte arriving from the keyboard: it waits in the output buffer until read.
    void keyboardSends(uint8_t byte);

    // Status reads for which the input buffer stays full after each write.
    unsigned inputBusyReads = 2;
    // A controller that never takes a byte: the input buffer stays full.
    bool inputNeverClears = false;
    // Output port bits other than the A20 gate (which lives in machine.a20).
    uint8_t outputPortOtherBits = 0xDD;

private:
    uint8_t outputPort() const;
    bool inputFull() const { return inputNeverClears || busyReadsLeft_ > 0; }
    void acceptWrite();

    Machine& machine_;
    unsigned busyReadsLeft_ = 0;
    bool outputFull_ = false;
    uint8_t outputByte_ = 0;
    bool outputPending_ = false;  // D0h answered once the controller has taken the command
    bool expectOutputPort_ = false;  // the next data byte is the output port (after D1h)
};

}  // namespace sim
