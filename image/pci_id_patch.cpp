#include "image/pci_id_patch.h"

#include "flash/flash_range.h"

static const uint32_t PCIR_POINTER = 0x18;  // option-ROM header: PCI Data Structure
static const uint32_t PNP_POINTER = 0x1A;   // option-ROM header: first PnP Expansion Header
static const uint32_t POINTERS_END = 0x1C;
static const uint32_t PCIR_VENDOR = 4;
static const uint32_t PCIR_DEVICE = 6;
static const uint32_t PCIR_PATCHED = 8;     // signature, vendor and device ID
static const uint32_t PNP_HEADERS = 10;
static const uint32_t PNP_SIZE = 32;
static const uint32_t PNP_CHECKSUM = 0x09;
static const uint32_t PNP_ID_LOW = 0x0A;    // device identifier, low word
static const uint32_t PNP_ID_HIGH = 0x0C;   // device identifier, high word
static const uint32_t COPY_VENDOR_1 = 0x40;  // the image's own copies of its IDs
static const uint32_t COPY_DEVICE_1 = 0x42;
static const uint32_t COPY_VENDOR_2 = 0x48;
static const uint32_t COPY_DEVICE_2 = 0x4A;
static const uint32_t COPIES_END = 0x4C;

static uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

static uint32_t Larger(uint32_t a, uint32_t b) { return a > b ? a : b; }

// The one way the patch writes: a byte at an offset inside the chunk. Offsets
// are 32-bit, so a pointer near 0xFFFF plus a field offset cannot wrap around
// to the chunk's start.
struct PatchTarget {
    uint8_t* chunk;
    uint32_t length;
};

static void Put8(PatchTarget target, uint32_t at, uint8_t value) {
    if (at < target.length) target.chunk[at] = value;
}

static void Put16(PatchTarget target, uint32_t at, uint16_t value) {
    Put8(target, at, uint8_t(value));
    Put8(target, at + 1, uint8_t(value >> 8));
}

uint8_t ReadPciIdPointers(const uint8_t* chunk, uint32_t length, PciIdPointers* pointers) {
    if (length < POINTERS_END) return 0;
    pointers->pciData = Get16(chunk + PCIR_POINTER);
    pointers->pnpHeader = Get16(chunk + PNP_POINTER);
    return 1;
}

uint32_t PciIdPatchEnd(PciIdPointers pointers) {
    const uint32_t pcirEnd = uint32_t(pointers.pciData) + PCIR_PATCHED;
    const uint32_t pnpEnd = uint32_t(pointers.pnpHeader) + PNP_HEADERS * PNP_SIZE;
    return Larger(COPIES_END, Larger(pcirEnd, pnpEnd));
}

uint8_t PatchPciIds(uint8_t* chunk, uint32_t length, PciIdPointers pointers, uint16_t vendorId, uint16_t deviceId) {
    if (PciIdPatchEnd(pointers) > length) return 0;
    const PatchTarget target = {chunk, length};
    Put16(target, pointers.pciData + PCIR_VENDOR, vendorId);
    Put16(target, pointers.pciData + PCIR_DEVICE, deviceId);
    for (uint32_t i = 0; i < PNP_HEADERS; ++i) {
        const uint32_t header = pointers.pnpHeader + i * PNP_SIZE;
        Put16(target, header + PNP_ID_LOW, vendorId);
        Put16(target, header + PNP_ID_HIGH, deviceId);
        // The fit check above keeps the header's 32 bytes inside the chunk.
        Put8(target, header + PNP_CHECKSUM, 0);
        Put8(target, header + PNP_CHECKSUM, NegSum8(chunk + header, PNP_SIZE));
    }
    Put16(target, COPY_VENDOR_1, vendorId);
    Put16(target, COPY_DEVICE_1, deviceId);
    Put16(target, COPY_VENDOR_2, vendorId);
    Put16(target, COPY_DEVICE_2, deviceId);
    return 1;
}
