// The memory-kind SPI controller: control, address, write-data and read-data
// registers at physical base + 0xC800, + 0xC804, + 0xC808 and + 0xC80C, base
// being the memory base address register with its low 16 bits cleared.
#pragma once

#include "sim/adapter.h"

namespace sim {

// The bus base first: every access reaches the controller through it, with
// no adjusting thunk in between.
class MmioController : public MemoryDevice, public Adapter {
public:
    static constexpr uint32_t CONTROL = 0xC800, ADDRESS = 0xC804, WRITE_DATA = 0xC808, READ_DATA = 0xC80C;
    static constexpr uint32_t CTRL_GO = 0x00000001;  // starts a command; reads 1 while it runs

    MmioController(Machine& machine, const AdapterSpec& adapterSpec);

    bool claimsAddress(uint32_t address) const override;
    uint32_t readMemory(uint32_t address, unsigned width) override;
    void writeMemory(uint32_t address, unsigned width, uint32_t value) override;

private:
    // As in the I/O kind: the traced accesses stay out of the untraced path.
    [[gnu::noinline]] uint32_t tracedRead(uint32_t address, unsigned width);
    [[gnu::noinline]] void tracedWrite(uint32_t address, unsigned width, uint32_t value);
    uint32_t readRegister(uint32_t address, unsigned width);
    void writeRegister(uint32_t address, unsigned width, uint32_t value);
    void writeControl(uint32_t value);

    uint32_t base_;
    uint32_t addressRegister_ = 0;
    bool addressWritten_ = false;  // since the previous command started
    uint32_t control_ = 0;
};

}  // namespace sim
