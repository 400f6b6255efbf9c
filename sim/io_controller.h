// The I/O-kind SPI controller: control, command and data registers at port
// base + 0x10, + 0x14 and + 0x18, base being the low 16 bits of the I/O base
// address register with bits 0-2 cleared.
#pragma once

#include "sim/adapter.h"

namespace sim {

// The bus base first: every access reaches the controller through it, with
// no adjusting thunk in between.
class IoController : public PortDevice, public Adapter {
public:
    static constexpr uint16_t CONTROL = 0x10, COMMAND = 0x14, DATA = 0x18;
    static constexpr uint32_t CTRL_ARM = 0x20000000;  // written before every command
    static constexpr uint32_t CTRL_GO = 0x00100000;   // written with CTRL_ARM to start; reads 1 while running

    IoController(Machine& machine, const AdapterSpec& adapterSpec);

    bool claimsPort(uint16_t port) const override;
    uint32_t readPort(uint16_t port, unsigned width) override;
    void writePort(uint16_t port, unsigned width, uint32_t value) override;

private:
    // An access that no trace follows ends in the register's own work: the
    // traced ones, with the line after the access, stay out of that path.
    [[gnu::noinline]] uint32_t tracedRead(uint16_t port, unsigned width);
    [[gnu::noinline]] void tracedWrite(uint16_t port, unsigned width, uint32_t value);
    uint32_t readRegister(uint16_t port, unsigned width);
    void writeRegister(uint16_t port, unsigned width, uint32_t value);
    void writeControl(uint32_t value);
    void writeCommand(uint32_t value);
    void go();

    // Steps of the start sequence: arm, command word, go.
    enum class Step { Idle, Armed, Loaded } step_ = Step::Idle;
    uint16_t base_;
    uint32_t commandWord_ = 0;
};

}  // namespace sim
