// A simulated SAS host adapter: its PCI function, its SPI controller (I/O or
// memory kind) and the flash part behind it, with the faults a test or the
// bench can put into it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/flash_parts.h"
#include "sim/flash_storage.h"
#include "sim/machine.h"
#include "sim/timekeeper.h"

namespace sim {

enum class ControllerKind : uint8_t { Io = 0, Mmio = 1 };

// Faults kept by the bench until cleared. Every field's default is "no fault".
struct FlashFaults {
    bool noPart = false;                      // nothing answers on the SPI bus
    std::optional<uint16_t> identifier;       // the part answers this identifier instead of its own
    bool goStuck = false;                     // the controller's go bit never clears, for every command
    std::optional<uint8_t> goStuckOpcode;     // ... or only for commands with this opcode
    bool alwaysBusy = false;                  // the status register's busy bit never clears
    std::optional<uint8_t> busyAfterOpcode;   // ... from a program, erase or status write with this opcode on
    bool latchNeverSets = false;              // write enable does not set the latch
    uint8_t stuckProtection = 0;              // protection bits (of SR_PROTECT_MASK) that a status write cannot clear
    std::optional<uint32_t> readFlipAt;       // a read returns this address's byte inverted
    std::optional<uint8_t> eraseDeadSector;   // a sector erase (0-3) that changes nothing
    std::optional<uint32_t> programDeadAt;    // a program that leaves this address unchanged

    bool any() const;
};

// The flash part on the SPI bus of one controller.
class FlashPart {
public:
    // The status bits a status write sets: the protection bits and bit 4; the
    // part keeps them through a power cycle.
    static constexpr uint8_t WRITABLE_STATUS = SR_PROTECT_MASK | 0x10;

    explicit FlashPart(ChipType type);

    // Whether a command of this opcode may have this read flag, address phase
    // and length: every opcode of the parts has one shape (the data
    // commands any length up to 4), and identification takes address 0 only.
    // An opcode no part has fits no shape. Every command is checked, so the
    // check is apart from the text; shapeFault is empty when the command
    // fits, else what the shape should be, for a protocol fault.
    static bool fitsShape(uint8_t opcode, bool read, const std::optional<uint32_t>& address, unsigned length);
    [[gnu::cold]] static std::optional<std::string> shapeFault(uint8_t opcode, bool read, const std::optional<uint32_t>& address,
                                                 unsigned length);

    // One SPI transaction: opcode, an optional 24-bit address phase, bytes sent
    // after it, bytes received. An opcode the part does not have is ignored and
    // receives 0xFF. Returns false when nothing answers (no part on the bus).
    bool transfer(uint8_t opcode, const std::optional<uint32_t>& address, const uint8_t* out, unsigned outLength,
                  uint8_t* in, unsigned inLength);

    // The status register as a status read returns it: busy while a program,
    // erase or status write still runs, stuck protection bits always set.
    uint8_t statusRegister() const;
    bool busy() const {
        return faults.alwaysBusy || busyReadsLeft > 0 || stuckBusy_ || (busyUntil_ && time->now() < busyUntil_);
    }

    ChipType type;
    FlashStorage contents;           // erased (0xFF) at start, or a bench image file
    uint8_t status = 0;              // the latch and WRITABLE_STATUS; SR_BUSY comes from busy()
    unsigned busyStatusReads = 0;    // status reads a program, erase or status write stays busy
    unsigned busyReadsLeft = 0;      // status reads the part still shows busy
    FlashFaults faults;
    // The virtual clock; with timing on, a write cycle keeps the part busy for
    // its datasheet time (typical or maximum) on it.
    const Timekeeper* time = nullptr;

private:
    void readStatus(uint8_t* in, unsigned inLength);
    void writeStatus(const uint8_t* out, unsigned outLength);
    void program(uint32_t address, const uint8_t* out, unsigned outLength);
    void eraseSector(uint32_t address);
    void eraseChip();
    bool protectedNow() const;
    // A program, erase or status write: latch cleared, busy begins.
    void endWriteCycle(uint8_t cycle);

    unsigned writeCycles_ = 0;  // programs, erases and status writes since power-on
    bool stuckBusy_ = false;    // busyAfterOpcode met its command
    uint64_t busyUntil_ = 0;    // virtual time at which the running write cycle ends; 0: none timed
};

// Where and what an adapter is.
struct AdapterSpec {
    ControllerKind kind = ControllerKind::Io;
    uint16_t vendorId = 0x1E5A;
    uint16_t deviceId = 0x4100;
    ChipType chip = ChipType::AT25F2048;
    uint8_t bus = 1;
    uint8_t devFunc = 0;
    uint32_t bar = 0;  // base address register at configuration offset 0x18
};

// The SPI controller of one adapter and the flash part behind it. The I/O and
// memory kinds (sim/io_controller.h, sim/mmio_controller.h) differ in their
// registers; both run one SPI transaction per command on `flash`.
class Adapter : public virtual Device {
public:
    AdapterSpec adapterSpec;
    size_t number = 0;  // its place in the machine's adapters
    FlashPart flash{ChipType::AT25F2048};
    unsigned completionReads = 0;  // control reads after a start that still show the command running

    // Counters of the controller since the last reset of them.
    uint64_t commands = 0;          // commands started
    uint64_t registerAccesses = 0;  // register reads and writes
    void resetCounters() { commands = registerAccesses = 0; }

protected:
    Adapter(Machine& machine, const AdapterSpec& adapterSpec);

    // Records a break of the register protocol, naming the controller.
    void fault(const char* format, ...) __attribute__((format(printf, 2, 3), cold));
    // Starts a decoded command: one transaction on the flash part, unless the
    // go bit is stuck or nothing answers, in which case the command hangs.
    // The address goes by reference down to the part, as in shapeFault and
    // transfer: g++ passes an optional by value through a stack slot written
    // in two pieces and read back whole, which stalls the processor's store
    // forwarding on every command.
    void start(uint8_t opcode, bool read, unsigned length, const std::optional<uint32_t>& address);
    // One control-register read: whether the go bit still reads 1.
    bool goBitOnRead();
    // Whether the command started last is still inside its completion reads.
    bool running() const { return running_; }
    // Whether the machine's register trace is on; then, after each register
    // access, its line (SPACE "port" or "address"), with the command it
    // started, if any.
    bool tracing() const { return bool(machine_.registerTrace); }
    void traceLine(bool write, const char* space, uint32_t where, unsigned width, uint32_t value);

    uint32_t txData = 0;  // bytes to send, first in bits 7:0
    uint32_t rxData = 0;  // bytes received by the last receiving command

private:
    // What start() decoded, for the trace line of the access that started it.
    struct StartedCommand {
        uint8_t opcode;
        bool read;
        unsigned length;
        std::optional<uint32_t> address;
    };

    Machine& machine_;
    std::optional<StartedCommand> started_;
    bool running_ = false;
    bool hung_ = false;
    unsigned readsLeft_ = 0;
    uint64_t transferEndsAt_ = 0;  // virtual time at which the running command's SPI transfer ends; 0: none timed
};

// Creates the adapter, adds its PCI function to the machine's PCI BIOS and
// attaches its controller to port space (I/O kind) or physical memory (memory kind).
Adapter& AddAdapter(Machine& machine, const AdapterSpec& adapterSpec);

}  // namespace sim
