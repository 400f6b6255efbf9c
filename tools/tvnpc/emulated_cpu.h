// The 386 of the emulated PC: a unicorn engine in 16-bit mode whose buses are
// those of a sim::Machine. The first MiB is the machine's RAM itself (mapped,
// not copied); every address from 1 MiB up and every IN and OUT goes through
// the machine, which applies the A20 gate and finds the device that answers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unicorn/unicorn.h>

#include "sim/machine.h"

namespace tvnpc {

class EmulatedCpu {
public:
    static constexpr uint32_t LOW_MEMORY = 0x100000;  // the real-mode address space, RAM

    // Interrupt n (an INT instruction or a processor exception) reaches the
    // handler instead of the vector table; execution continues behind the INT.
    using InterruptHandler = std::function<void(uint8_t vector)>;

    EmulatedCpu(sim::Machine& machine, InterruptHandler onInterrupt);
    ~EmulatedCpu();
    EmulatedCpu(const EmulatedCpu&) = delete;
    EmulatedCpu& operator=(const EmulatedCpu&) = delete;

    // Registers by unicorn's names (UC_X86_REG_AX, ...).
    uint32_t reg(int id) const;
    void setReg(int id, uint32_t value);
    bool carry() const;
    void setCarry(bool set);

    // Memory as the processor sees it, through the same mapping: above 1 MiB
    // (a DOS buffer at FFFF:0010 with A20 on) the bytes go through the machine.
    void read(uint32_t linear, void* data, size_t size) const;
    void write(uint32_t linear, const void* data, size_t size);

    // Puts the real-mode program under a virtual-8086 monitor, as a memory
    // manager would: PE set, EFLAGS.VM and IOPL 3, the segments as they were.
    // The monitor itself is not emulated; the program's INTs still reach the
    // handler, but a fault (port I/O needs a task's permission map) stops the run.
    void enterVirtual8086();

    // Counts executed instructions from now on (costs speed; for measurements).
    void countInstructions();
    uint64_t instructions() const { return instructions_; }

    // Runs from CS:IP until stop() is called from a handler. Returns false with
    // the engine's message when the processor could not go on.
    bool run(uint16_t cs, uint16_t ip, std::string& error);
    void stop();

private:
    static uint32_t PortIn(uc_engine*, uint32_t port, int size, void* self);
    static void PortOut(uc_engine*, uint32_t port, int size, uint32_t value, void* self);
    static uint64_t HighRead(uc_engine*, uint64_t offset, unsigned size, void* self);
    static void HighWrite(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* self);
    static bool StoreToData(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t value, void* self);
    static bool FetchFromData(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t value, void* self);
    static void Interrupt(uc_engine*, uint32_t vector, void* self);
    static void Instruction(uc_engine*, uint64_t address, uint32_t size, void* self);
    void check(uc_err err, const char* what) const;
    std::vector<uc_mem_region> lowRegions() const;  // the regions of the first MiB
    void allowExecution(uint32_t page);

    sim::Machine& machine_;
    InterruptHandler onInterrupt_;
    uc_engine* uc_ = nullptr;
    uint64_t instructions_ = 0;
    std::optional<uint32_t> fetchFromData_;  // where the last run stopped fetching from a data page
};

}  // namespace tvnpc
