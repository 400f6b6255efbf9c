// The simulated PC: port and memory buses with the devices attached to them,
// the PCI BIOS, the A20 gate line, processor mode, interrupt flag, clock, and a
// record of every access the software made. Both the host machine layer
// (machine/bench) and the instruction-level emulator (tools/tvnpc) drive it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/pci_bios.h"
#include "sim/timekeeper.h"
#include "sim/zeroed_memory.h"

namespace sim {

enum class AccessKind : uint8_t {
    PortRead,
    PortWrite,
    MemoryRead,   // physical address, after the A20 mask
    MemoryWrite,
    PciFind,          // address = vendor << 16 | device, value = index
    PciConfigRead,    // address = busDevFunc << 16 | offset, value = word
    MswRead,
};

struct Access {
    AccessKind kind;
    uint32_t address;
    uint8_t width;  // bytes; 0 for BIOS calls and MSW reads
    uint32_t value;
};

// Every access in order. Tests read it to assert what was and was not touched.
class AccessRecord {
public:
    void add(const Access& access) {
        if (enabled) entries.push_back(access);
    }
    void clear() { entries.clear(); }
    size_t count(AccessKind kind) const;
    size_t countPort(uint16_t port) const;  // reads and writes of one port
    bool enabled = true;  // benchmarks switch it off
    std::vector<Access> entries;
};

// Anything owned by the machine; adapters, controllers, flash parts.
class Device {
public:
    virtual ~Device() = default;
};

// The ports a device claims do not change once it is on a machine: the
// machine looks each port's device up once.
class PortDevice : public virtual Device {
public:
    virtual bool claimsPort(uint16_t port) const = 0;
    virtual uint32_t readPort(uint16_t port, unsigned width) = 0;
    virtual void writePort(uint16_t port, unsigned width, uint32_t value) = 0;
};

class MemoryDevice : public virtual Device {
public:
    virtual bool claimsAddress(uint32_t address) const = 0;
    virtual uint32_t readMemory(uint32_t address, unsigned width) = 0;
    virtual void writeMemory(uint32_t address, unsigned width, uint32_t value) = 0;
};

// The A20 gate line as the 8042 output port and system control port A drive it.
struct A20Gate {
    bool controllerEffective = true;  // whether 8042 output port bit 1 reaches the line
    bool controllerOutput = false;    // 8042 output port bit 1
    bool portA = false;               // port 0x92 bit 1
    bool line() const { return (controllerEffective && controllerOutput) || portA; }
};

// The date and time of day the operating system reports: fixed by the bench,
// or the host's local time.
struct Clock {
    bool fixed = false;
    uint16_t year = 2011;
    uint8_t month = 5, day = 17, dayOfWeek = 2;
    uint8_t hour = 14, minute = 30, second = 45, hundredths = 12;
    Clock now() const;  // this clock if fixed, else the host's local time
};

class Adapter;  // sim/adapter.h

class Machine {
public:
    static constexpr uint32_t RAM_SIZE = 0x110000;  // first MiB and the 64 KiB above it
    // The BIOS data area's timer tick count (a dword) and midnight flag (a byte),
    // which the BIOS keeps going at 65536 / 1193182 s a tick from the time of
    // day of the clock above; here they follow the virtual clock.
    static constexpr uint32_t BIOS_TICK_COUNT = 0x46C;
    static constexpr uint32_t BIOS_MIDNIGHT_FLAG = 0x470;
    static constexpr uint32_t TICKS_PER_DAY = 0x1800B0;
    static constexpr uint64_t NS_PER_TICK = 54925494;

    Machine();
    ~Machine();

    // The processor's side of the buses. The port accesses are a flash write's
    // hot path, defined here so that a machine layer's primitive takes them in.
    // An access to a port whose device is known, with no access record, calls
    // nothing before the device, so its frame has nothing to keep across the
    // call but the machine; every other access takes the whole way.
    uint32_t portRead(uint16_t port, unsigned width) {
        const uint16_t owner = portOwners_[port];
        if (record.enabled || owner >= PORT_UNCLAIMED) return portReadWholeWay(port, width);
        time.portAccess();
        const uint32_t value = portDevices_[owner]->readPort(port, width);
        accessDone();
        return value;
    }
    void portWrite(uint16_t port, unsigned width, uint32_t value) {
        const uint16_t owner = portOwners_[port];
        if (record.enabled || owner >= PORT_UNCLAIMED) return portWriteWholeWay(port, width, value);
        time.portAccess();
        portDevices_[owner]->writePort(port, width, value);
        accessDone();
    }
    uint32_t memoryRead(uint32_t address, unsigned width);
    void memoryWrite(uint32_t address, unsigned width, uint32_t value);
    uint16_t readMsw();
    PciResult pciFindDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index);
    PciResult pciReadConfigWord(uint16_t busDevFunc, uint16_t offset);
    // Time that passes without an access (a BIOS wait): the virtual clock and the tick count move on.
    void passTime(uint64_t ns) {
        time.pass(ns);
        if (time.now() >= nextTickAt_) keepBiosTicks();
    }

    // Takes ownership; a device that claims a port or an address is found by the bus.
    template <class T>
    T& add(std::unique_ptr<T> device) {
        T& ref = *device;
        if (auto* port = dynamic_cast<PortDevice*>(device.get())) {
            portDevices_.push_back(port);
            std::fill(portOwners_.begin(), portOwners_.end(), PORT_NOT_LOOKED_UP);
        }
        if (auto* memory = dynamic_cast<MemoryDevice*>(device.get())) memoryDevices_.push_back(memory);
        devices_.push_back(std::move(device));
        return ref;
    }

    // Reports a use of the hardware that breaks its rules (a controller
    // protocol break, a reset through port 0x92, a bad window descriptor).
    void protocolFault(std::string what) {
        protocolFaults.push_back(std::move(what));
        noteStateChange();
    }

    // A count of the changes to what outlasts an access and is not in RAM or a
    // flash cell: the A20 gate's inputs, the writable bits of a flash status
    // register, the protocol faults. The devices bump it; whoever keeps a copy
    // of that state looks again only when the count has moved.
    uint64_t stateChanges() const { return stateChanges_; }
    void noteStateChange() { ++stateChanges_; }

    ZeroedMemory ram{RAM_SIZE};
    A20Gate a20;
    PciBios pci;
    bool virtual8086 = false;  // the machine status word's PE bit reads 1
    bool interruptsEnabled = true;
    Clock clock;
    Timekeeper time;  // the virtual clock
    AccessRecord record;
    std::vector<std::string> protocolFaults;
    std::vector<Adapter*> adapters;  // in the order they were added
    // Called at the end of a port or memory access that moved stateChanges(),
    // when set: the bench keeps its files up to date with what the hardware
    // would keep. Accesses that change none of that state cost one comparison.
    std::function<void()> afterStateChange;
    // When set, receives one line (without its line feed) for every access to
    // an adapter's registers, for whoever debugs a controller.
    std::function<void(const std::string& line)> registerTrace;

private:
    uint32_t applyA20(uint32_t address) const;
    void accessDone() {
        if (time.now() >= nextTickAt_) keepBiosTicks();
        if (stateChanges_ == reportedChanges_) return;
        reportedChanges_ = stateChanges_;
        if (afterStateChange) afterStateChange();
    }
    [[gnu::noinline]] uint32_t portReadWholeWay(uint16_t port, unsigned width);
    [[gnu::noinline]] void portWriteWholeWay(uint16_t port, unsigned width, uint32_t value);
    // The first device that claims the port, the one added first; null for
    // none. An index in portOwners_ is always a device's: adding one clears it.
    PortDevice* lookUpPort(uint16_t port);
    void keepBiosTicks();  // the tick count in RAM as the virtual clock has it

    static constexpr size_t PORTS = 0x10000;
    static constexpr uint16_t PORT_NOT_LOOKED_UP = 0xFFFF, PORT_UNCLAIMED = 0xFFFE;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<PortDevice*> portDevices_;
    std::vector<uint16_t> portOwners_;  // per port: the index into portDevices_, or one of the two marks
    std::vector<MemoryDevice*> memoryDevices_;
    uint64_t stateChanges_ = 0;
    uint64_t reportedChanges_ = 0;  // stateChanges_ when afterStateChange was last called
    uint64_t nextTickAt_ = 0;       // virtual time of the tick count's next change
    uint64_t ticksAtStart_ = 0;
    uint64_t daysPassed_ = 0;
};

}  // namespace sim
