// The PCI ID patch of an option-ROM image's first chunk: the IDs of its PCI
// Data Structure, of its ten PnP Expansion Headers (with their checksums) and
// of the image's own ID copies.
#pragma once

#include <stdint.h>

// The end (first offset past) of the farthest byte the patch reads or writes
// in this chunk, found through the chunk's pointers at 0x18 and 0x1A. When the
// chunk is too short to hold the pointers, the end of the pointers.
uint32_t PciIdPatchEnd(const uint8_t* chunk, uint32_t length);

// Rewrites the IDs in place; every field must lie below length (callers check
// with PciIdPatchEnd first).
void PatchPciIds(uint8_t* chunk, uint16_t vendorId, uint16_t deviceId);
