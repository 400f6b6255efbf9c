// The texts the kernel gives about PCI functions, checked before use: the name
// of a function's directory, its `resource` listing, the lockdown state.
#pragma once

#include <cstddef>
#include <cstdint>

// "DDDD:BB:DD.F" in lower-case hexadecimal, as the kernel names a function.
bool ParseFunctionName(const char* name, uint16_t* domain, uint8_t* bus, uint8_t* devFunc);

// One line of `resource`: start, end and flags of a region; all zero when unused.
struct PciResource {
    uint64_t start;
    uint64_t end;
    uint64_t flags;
};
const uint64_t RESOURCE_IO = 0x100;   // IORESOURCE_IO
const uint64_t RESOURCE_MEM = 0x200;  // IORESOURCE_MEM
const unsigned PCI_BARS = 6;

bool ResourceUsed(const PciResource& r);

// The first PCI_BARS lines of a `resource` listing (the base address
// registers). False when a line is not three hexadecimal numbers, a used
// region ends before it starts, or the listing has fewer lines.
bool ParseResources(const char* text, std::size_t length, PciResource bars[PCI_BARS]);

// The mode /sys/kernel/security/lockdown marks with brackets ("none
// [integrity] confidentiality"); false when none is marked.
bool ParseLockdown(const char* text, std::size_t length, char* mode, std::size_t modeSize);
