/*
 * Takes the software's accesses to the simulated buses: each port, memory or PCI BIOS access moves
 * the virtual clock on, is served by a device, RAM or the PCI BIOS, and goes into the access
 * record. Port accesses and memory reads finish in accessDone, which refreshes the BIOS tick count
 * and reports state changes. The owner of a port is searched for on first use and kept in
 * portOwners_ until add() brings another port device.
 */
#include "sim/machine.h"

#include <ctime>
#include <sys/time.h>


namespace sim {

size_t AccessRecord::count(AccessKind kind) const {
    size_t n = 0;
    for (const Access& a : entries) n += a.kind == kind;
    return n;
}

size_t AccessRecord::countPort(uint16_t port) const {
    size_t n = 0;
    // The kind is tested too, since address also holds memory addresses and PCI numbers that may
    // equal a port number.
    for (const Access& a : entries)
        n += (a.kind == AccessKind::PortRead || a.kind == AccessKind::PortWrite) && a.address == port;
    return n;
}

Clock Clock::now() const {
    if (fixed) return *this;
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm local{};
    localtime_r(&tv.tv_sec, &local);
    Clock c;
    c.year = uint16_t(local.tm_year + 1900);
    c.month = uint8_t(local.tm_mon + 1);
    c.day = uint8_t(local.tm_mday);
    c.dayOfWeek = uint8_t(local.tm_wday);
    c.hour = uint8_t(local.tm_hour);
    c.minute = uint8_t(local.tm_min);
    c.second = uint8_t(local.tm_sec);
    c.hundredths = uint8_t(tv.tv_usec / 10000);
    return c;
}

Machine::Machine() : portOwners_(PORTS, PORT_NOT_LOOKED_UP) {}
Machine::~Machine() = default;

void Machine::keepBiosTicks() {
    const uint64_t passed = time.now() / NS_PER_TICK;
    // nextTickAt_ is at least one tick once this has run, so 0 marks the first call only.
    if (nextTickAt_ == 0) {  // the first access: the count starts at the clock's time of day
        const Clock c = clock.now();
        // 14:30:45.12 gives 52245120 ms, which is tick 951199 of the day.
        const uint64_t ms = ((uint64_t(c.hour) * 60 + c.minute) * 60 + c.second) * 1000 + c.hundredths * 10u;
        ticksAtStart_ = ms * 1000000 / NS_PER_TICK;
        daysPassed_ = 0;
    }
    const uint64_t ticks = ticksAtStart_ + passed;
    const uint32_t count = uint32_t(ticks % TICKS_PER_DAY);
    for (unsigned i = 0; i < 4; ++i) ram[BIOS_TICK_COUNT + i] = uint8_t(count >> (8 * i));
    // The flag is only raised here, once for each change of day; clearing it is left to the
    // software.
    if (ticks / TICKS_PER_DAY != daysPassed_) ram[BIOS_MIDNIGHT_FLAG] = 1;
    daysPassed_ = ticks / TICKS_PER_DAY;
    nextTickAt_ = (passed + 1) * NS_PER_TICK;
}

uint32_t Machine::applyA20(uint32_t address) const {
    // Only bit 20 is masked: with the line low, 0x100010 becomes 0x000010.
    return a20.line() ? address : address & ~0x100000u;
}

PortDevice* Machine::lookUpPort(uint16_t port) {
    uint16_t& owner = portOwners_[port];
    if (owner == PORT_NOT_LOOKED_UP) {
        // Marked before the search, so that a port nobody claims is not searched for again. The
        // loop's bound keeps a device index from being taken for one of the two marks.
        owner = PORT_UNCLAIMED;
        for (size_t i = 0; i < portDevices_.size() && i < PORT_UNCLAIMED; ++i) {
            if (portDevices_[i]->claimsPort(port)) {
                owner = uint16_t(i);
                break;
            }
        }
    }
    return owner == PORT_UNCLAIMED ? nullptr : portDevices_[owner];
}

uint32_t Machine::portReadWholeWay(uint16_t port, unsigned width) {
    time.portAccess();
    // A port without a device reads all ones: 0xFF for one byte, 0xFFFF for two. Width 4 stands
    // apart because shifting a 32-bit value by 32 is undefined.
    uint32_t value = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
    if (PortDevice* d = lookUpPort(port)) value = d->readPort(port, width);
    record.add({AccessKind::PortRead, port, uint8_t(width), value});
    accessDone();
    return value;
}

void Machine::portWriteWholeWay(uint16_t port, unsigned width, uint32_t value) {
    time.portAccess();
    record.add({AccessKind::PortWrite, port, uint8_t(width), value});
    if (PortDevice* d = lookUpPort(port)) d->writePort(port, width, value);
    accessDone();
}

uint32_t Machine::memoryRead(uint32_t address, unsigned width) {
    time.memoryAccess();
    address = applyA20(address);
    uint32_t value = 0;
    bool claimed = false;
    for (MemoryDevice* d : memoryDevices_) {
        // The first device added that claims the starting address serves the full width.
        if (d->claimsAddress(address)) {
            value = d->readMemory(address, width);
            claimed = true;
            break;
        }
    }
    if (!claimed) {
        for (unsigned i = 0; i < width; ++i) {
            uint32_t a = address + i;
            // Decided byte by byte: four bytes read at 0x10FFFE are two from RAM and two of 0xFF.
            uint8_t byte = a < RAM_SIZE ? ram[a] : 0xFF;  // open bus beyond RAM
            value |= uint32_t(byte) << (8 * i);
        }
    }
    record.add({AccessKind::MemoryRead, address, uint8_t(width), value});
    accessDone();
    return value;
}

void Machine::memoryWrite(uint32_t address, unsigned width, uint32_t value) {
    time.memoryAccess();
    address = applyA20(address);
    record.add({AccessKind::MemoryWrite, address, uint8_t(width), value});
    for (MemoryDevice* d : memoryDevices_) {
        if (d->claimsAddress(address)) {
            d->writeMemory(address, width, value);
            accessDone();
            return;
        }
    }
    for (unsigned i = 0; i < width; ++i) {
        uint32_t a = address + i;
        // Bytes beyond RAM are dropped, though the record above shows the write.
        if (a < RAM_SIZE) ram[a] = uint8_t(value >> (8 * i));
    }
}

uint16_t Machine::readMsw() {
    uint16_t msw = virtual8086 ? 0x0001 : 0x0000;
    record.add({AccessKind::MswRead, 0, 0, msw});
    return msw;
}

PciResult Machine::pciFindDevice(uint16_t vendorId, uint16_t deviceId, uint16_t index) {
    time.pciBiosCall();
    PciResult r = pci.findDevice(vendorId, deviceId, index);
    // The entry holds what was asked, not whether it was found.
    record.add({AccessKind::PciFind, uint32_t(vendorId) << 16 | deviceId, 0, index});
    return r;
}

PciResult Machine::pciReadConfigWord(uint16_t busDevFunc, uint16_t offset) {
    time.pciBiosCall();
    PciResult r = pci.readConfigWord(busDevFunc, offset);
    record.add({AccessKind::PciConfigRead, uint32_t(busDevFunc) << 16 | offset, 0, r.cx});
    return r;
}

}  // namespace sim
