// The PCI functions of domain 0 as sysfs lists them (/sys/bus/pci/devices),
// read once per run and sorted by bus, device and function: each one's 256
// bytes of configuration space and its base address registers' regions. The
// shared walk (machine/pci_walk.h) runs over them as one source of
// configuration space decoding every bus.
#pragma once

#include <cstdint>

#include "machine/linux/sysfs_text.h"
#include "machine/pci_walk.h"

struct LinuxPciFunction {
    char name[16];  // "0000:01:00.0"
    uint8_t bus;
    uint8_t devFunc;
    uint8_t config[256];
    bool barsKnown;  // its `resource` listing read and checked
    PciResource bars[PCI_BARS];
};

const unsigned MAX_PCI_FUNCTIONS = 2048;

// Reads the functions on the first call; the run is refused when the list
// cannot be read, when a function's configuration space reads short (less
// than 256 bytes: not root) or when there are more than MAX_PCI_FUNCTIONS.
void LoadPciFunctions();
unsigned PciFunctionCount();
const LinuxPciFunction& PciFunctionAt(unsigned index);

extern const PciConfigSpace g_SysfsConfigSpace;
