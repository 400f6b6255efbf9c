/*
 * Serves port 0x92, keeping the A20 bit in the machine's gate and the other bits here.
 */
#include "sim/system_control_port.h"

#include <cstdio>

namespace sim {

uint32_t SystemControlPort::readPort(uint16_t, unsigned) {
    return uint8_t(otherBits | (machine_.a20.portA ? A20 : 0));
}

void SystemControlPort::writePort(uint16_t, unsigned, uint32_t value) {
    const uint8_t byte = uint8_t(value);
    if (byte & FAST_RESET) {
        char what[64];
        std::snprintf(what, sizeof what, "port 0x92: 0x%02X written with the fast reset bit set", byte);
        machine_.protocolFault(what);
    }
    // The reset bit is not kept: after 0x07 is written, the port reads 0x06.
    otherBits = uint8_t(byte & ~(A20 | FAST_RESET));
    machine_.a20.portA = (byte & A20) != 0;
    machine_.noteStateChange();
}

}  // namespace sim
