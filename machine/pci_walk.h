// The PCI BIOS's search for a function (INT 1Ah B102h by IDs, B103h by class
// code) and its configuration-word read, for targets that reach configuration
// space themselves rather than through a PCI BIOS. A target describes its
// configuration space as one or more sources (a root bridge, a PCI domain),
// each decoding a range of buses; the walk visits sources in order, then
// buses, devices and functions, as the BIOS numbers them, and says on which
// source it found the function.
//
// Freestanding: <stdint.h> only.
#pragma once

#include <stdint.h>

#include "machine/machine.h"

// The BIOS's status codes (AH).
const uint8_t PCI_SUCCESSFUL = 0x00;
const uint8_t PCI_BAD_VENDOR_ID = 0x83;
const uint8_t PCI_DEVICE_NOT_FOUND = 0x86;
const uint8_t PCI_BAD_REGISTER_NUMBER = 0x87;

struct PciConfigSpace {
    // How many sources there are; the walk asks once per search.
    unsigned (*sourceCount)(void);
    // The buses SOURCE decodes, FIRST to LAST inclusive.
    void (*busRange)(unsigned source, uint8_t* first, uint8_t* last);
    // The configuration dword at OFFSET (a multiple of 4) of BUS and DEVFUNC
    // on SOURCE; all ones where no function answers. False when the source
    // could not be read there.
    bool (*readDword)(unsigned source, uint8_t bus, uint8_t devFunc, uint8_t offset, uint32_t* value);
};

struct PciFound {
    uint8_t status;  // PCI_SUCCESSFUL, PCI_BAD_VENDOR_ID or PCI_DEVICE_NOT_FOUND
    unsigned source;
    uint8_t bus;
    uint8_t devFunc;
};

// The INDEX-th function (from 0) whose vendor and device IDs are these.
PciFound PciFindDevice(const PciConfigSpace& space, uint16_t vendorId, uint16_t deviceId, uint16_t index);
// The INDEX-th function whose class code (base class, sub-class, programming
// interface: the upper 24 bits of the dword at 08h) is CLASS_CODE.
PciFound PciFindClass(const PciConfigSpace& space, uint32_t classCode, uint16_t index);

// No source: reads through it answer as from a bus that nothing decodes.
const unsigned PCI_NO_SOURCE = 0xFFFFFFFF;

// INT 1Ah B109h on SOURCE: the word at OFFSET, with AH 87h for an odd or
// out-of-range register. A function that does not answer, and every function
// of PCI_NO_SOURCE, reads FFFFh.
void PciReadConfigWord(const PciConfigSpace& space, unsigned source, uint16_t busDevFunc, uint16_t offset,
                       PciBiosRegs* out);

// A search's answer as the BIOS hands it back in registers, with the source
// it was found on as the host bridge.
void PciFoundToRegs(const PciFound& found, PciBiosRegs* out);
