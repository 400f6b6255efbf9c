// The PCI ID patch of an option-ROM image's first chunk: the IDs of its PCI
// Data Structure, of its ten PnP Expansion Headers (with their checksums) and
// of the image's own ID copies.
#pragma once

#include <stdint.h>

// The two pointers of the option-ROM header, read once from the chunk as
// found, before any byte of it is patched. The patch may overwrite the
// pointers themselves; it keeps using these values.
struct PciIdPointers {
    uint16_t pciData;    // 0x18: the PCI Data Structure
    uint16_t pnpHeader;  // 0x1A: the first PnP Expansion Header
};

// Reads the pointers; 0 when the chunk is too short to hold them (it has no
// option-ROM header).
uint8_t ReadPciIdPointers(const uint8_t* chunk, uint32_t length, PciIdPointers* pointers);

// The end (first offset past) of the farthest byte the patch reads or writes
// with these pointers. The patch fits a chunk of length bytes when the end is
// at most length.
uint32_t PciIdPatchEnd(PciIdPointers pointers);

// Rewrites the IDs in the chunk's length bytes at the places the pointers
// give. Returns 0 and changes nothing when the patch does not fit; it never
// touches a byte at or past length.
uint8_t PatchPciIds(uint8_t* chunk, uint32_t length, PciIdPointers pointers, uint16_t vendorId, uint16_t deviceId);
