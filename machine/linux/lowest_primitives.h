// The lowest primitives of the Linux layer: one volatile 32-bit load or store
// in a mapped memory BAR, one transfer on a function's I/O resource file, and
// the local time and the monotonic clock. Everything above them (the walk, the mappings and their
// bounds, the refusals) is the same for the program and for the tests, which
// replace only this table to run the layer over the simulated PC.
#pragma once

#include <cstdint>
#include <ctime>

struct LinuxPrimitives {
    // AT is the mapped address of the dword whose physical address is PHYSICAL.
    uint32_t (*load)(volatile uint32_t* at, uint64_t physical);
    void (*store)(volatile uint32_t* at, uint64_t physical, uint32_t value);
    // WIDTH (1 or 4) bytes at OFFSET of the open I/O resource file FD, which is PORT.
    bool (*portRead)(int fd, uint64_t offset, uint16_t port, unsigned width, uint32_t* value);
    bool (*portWrite)(int fd, uint64_t offset, uint16_t port, unsigned width, uint32_t value);
    void (*localTime)(std::tm* now, long* microseconds);
    uint64_t (*monotonicNs)(void);  // CLOCK_MONOTONIC: never set back, whatever the date does
};

extern LinuxPrimitives g_LinuxPrimitives;
