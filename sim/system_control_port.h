// System control port A (port 0x92): bit 1 the A20 gate, bit 0 the fast reset.
#pragma once

#include <cstdint>

#include "sim/machine.h"

namespace sim {

class SystemControlPort : public PortDevice {
public:
    static constexpr uint16_t PORT = 0x92;
    static constexpr uint8_t FAST_RESET = 0x01;
    static constexpr uint8_t A20 = 0x02;

    explicit SystemControlPort(Machine& machine) : machine_(machine) {}

    bool claimsPort(uint16_t port) const override { return port == PORT; }
    uint32_t readPort(uint16_t port, unsigned width) override;
    void writePort(uint16_t port, unsigned width, uint32_t value) override;

    uint8_t otherBits = 0;  // bits 2-7 as last written

private:
    Machine& machine_;
};

}  // namespace sim
