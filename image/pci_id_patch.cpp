#include "image/pci_id_patch.h"

#include "flash/flash_range.h"

static const uint32_t PCIR_POINTER = 0x18;  // option-ROM header: PCI Data Structure
static const uint32_t PNP_POINTER = 0x1A;   // option-ROM header: first PnP Expansion Header
static const uint32_t POINTERS_END = 0x1C;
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

static void Put16(uint8_t* p, uint16_t value) {
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

static uint32_t Larger(uint32_t a, uint32_t b) { return a > b ? a : b; }

uint32_t PciIdPatchEnd(const uint8_t* chunk, uint32_t length) {
    if (length < POINTERS_END) return POINTERS_END;
    const uint32_t pcirEnd = Get16(chunk + PCIR_POINTER) + PCIR_PATCHED;
    const uint32_t pnpEnd = Get16(chunk + PNP_POINTER) + PNP_HEADERS * PNP_SIZE;
    return Larger(COPIES_END, Larger(pcirEnd, pnpEnd));
}

void PatchPciIds(uint8_t* chunk, uint16_t vendorId, uint16_t deviceId) {
    uint8_t* pcir = chunk + Get16(chunk + PCIR_POINTER);
    Put16(pcir + 4, vendorId);
    Put16(pcir + 6, deviceId);
    uint8_t* header = chunk + Get16(chunk + PNP_POINTER);
    for (uint32_t i = 0; i < PNP_HEADERS; ++i, header += PNP_SIZE) {
        Put16(header + PNP_ID_LOW, vendorId);
        Put16(header + PNP_ID_HIGH, deviceId);
        header[PNP_CHECKSUM] = 0;
        header[PNP_CHECKSUM] = NegSum8(header, PNP_SIZE);
    }
    Put16(chunk + COPY_VENDOR_1, vendorId);
    Put16(chunk + COPY_DEVICE_1, deviceId);
    Put16(chunk + COPY_VENDOR_2, vendorId);
    Put16(chunk + COPY_DEVICE_2, deviceId);
}
