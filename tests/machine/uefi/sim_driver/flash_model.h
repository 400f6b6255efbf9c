// The driver's own model of one adapter's SPI controller (I/O or memory
// kind) and the flash part behind it: the registers, the start sequence and
// the command words of sim/io_controller.cpp and sim/mmio_controller.cpp, the
// part's commands, status register and faults of sim/flash_part.cpp, and
// every protocol check of the simulator, each break counted through
// SimProtocolFault. A small copy rather than the simulator itself, which
// needs a hosted C++ library; what it leaves out is listed in the UEFI
// section of the README.
//
// Freestanding: no library.
#pragma once

#include <stdint.h>

#include "tests/machine/uefi/sim_driver/sim_machine.h"

// Provided by the driver: counts a break of the register protocol.
void SimProtocolFault(const char* what);
// Provided by the driver: counts a status read that found the part busy in real time.
void SimBusyStatusRead(void);
// Provided by the driver: the part of adapter NUMBER stays busy for this long
// in real time from now; and whether that time is still running.
void SimStartRealTimeBusy(unsigned number, uint32_t microseconds);
bool SimRealTimeBusy(unsigned number);

struct FlashModel {
    SimAdapter setup;
    unsigned number;
    uint8_t* contents;  // SIM_FLASH_BYTES
    uint8_t status;
    unsigned busyReadsLeft;
    bool stuckBusy;
    // The controller.
    bool running, hung;
    unsigned readsLeft;
    uint32_t txData, rxData;
    enum { IDLE, ARMED, LOADED } step;  // the I/O kind's start sequence
    uint32_t commandWord;               // the I/O kind's command register
    uint32_t addressRegister, control;  // the memory kind's
    bool addressWritten;

    void Reset(const SimAdapter& adapter, unsigned adapterNumber, uint8_t* flash);
    // The register window: the I/O kind's three ports, the memory kind's four dwords.
    bool ClaimsPort(uint64_t port) const;
    bool ClaimsAddress(uint64_t address) const;
    // One access of WIDTH bytes.
    uint32_t ReadPort(uint64_t port, unsigned width);
    void WritePort(uint64_t port, unsigned width, uint32_t value);
    uint32_t ReadMemory(uint64_t address, unsigned width);
    void WriteMemory(uint64_t address, unsigned width, uint32_t value);
    uint8_t StatusRegister() const;

private:
    uint32_t IoBase() const { return setup.bar & 0xFFF8; }
    uint32_t MemoryBase() const { return setup.bar & 0xFFFF0000u; }
    void WriteIoControl(uint32_t value);
    void WriteIoCommand(uint32_t value);
    void WriteMemoryControl(uint32_t value);
    bool GoBitOnRead();
    void Start(uint8_t opcode, bool read, unsigned length, bool hasAddress, uint32_t address);
    bool Transfer(uint8_t opcode, bool hasAddress, uint32_t address, const uint8_t* out, unsigned outLength,
                  uint8_t* in, unsigned inLength);
    bool Busy() const;
    bool Protected() const;
    void EndWriteCycle(bool erase);
};
