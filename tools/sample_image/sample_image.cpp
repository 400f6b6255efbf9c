#include "tools/sample_image/sample_image.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

constexpr size_t ROM_BLOCK = 512;           // unit of the option ROM's length byte
constexpr size_t OPTION_ROM_MAX = 0x10000;  // the BIOS-loaded part: at most 64 KiB
constexpr size_t STRINGS_OFFSET = SAMPLE_PNP_OFFSET + SAMPLE_PNP_COUNT * SAMPLE_PNP_SIZE;
constexpr size_t CODE_OFFSET = 0x400;       // entry code and data after the first KiB

void Put16(std::vector<uint8_t>& image, size_t offset, uint16_t value) {
    image[offset] = uint8_t(value);
    image[offset + 1] = uint8_t(value >> 8);
}

uint8_t Sum(const std::vector<uint8_t>& image, size_t from, size_t length) {
    uint8_t sum = 0;
    for (size_t i = 0; i < length; ++i) sum = uint8_t(sum + image[from + i]);
    return sum;
}

// Places a zero-terminated string; returns its offset.
uint16_t PutString(std::vector<uint8_t>& image, size_t& at, const std::string& text) {
    const size_t offset = at;
    std::memcpy(&image[at], text.c_str(), text.size() + 1);
    at += text.size() + 1;
    return uint16_t(offset);
}

// The PCI Data Structure: signature, IDs, its own length, class code (mass
// storage, SAS controller), the option ROM's length and "last image".
void PutPciDataStructure(std::vector<uint8_t>& image, uint16_t vendor, uint16_t device, size_t romBlocks) {
    const size_t p = SAMPLE_PCIR_OFFSET;
    std::memcpy(&image[p], "PCIR", 4);
    Put16(image, p + 0x04, vendor);
    Put16(image, p + 0x06, device);
    Put16(image, p + 0x08, 0);     // no vital product data
    Put16(image, p + 0x0A, 0x18);  // structure length
    image[p + 0x0C] = 0;           // structure revision
    image[p + 0x0D] = 0x00;        // class code: programming interface,
    image[p + 0x0E] = 0x07;        //   subclass SAS,
    image[p + 0x0F] = 0x01;        //   mass storage
    Put16(image, p + 0x10, uint16_t(romBlocks));
    Put16(image, p + 0x12, 0x0102);  // code revision
    image[p + 0x14] = 0x00;          // code type: x86
    image[p + 0x15] = 0x80;          // last image
}

// Ten consecutive PnP Expansion Headers, one per boot device the ROM offers,
// linked to each other, each summing to 0 over its 32 bytes.
void PutPnpHeaders(std::vector<uint8_t>& image, uint16_t vendor, uint16_t device) {
    size_t strings = STRINGS_OFFSET;
    const uint16_t maker = PutString(image, strings, "Sample SAS Adapters");
    for (size_t i = 0; i < SAMPLE_PNP_COUNT; ++i) {
        const size_t h = SAMPLE_PNP_OFFSET + i * SAMPLE_PNP_SIZE;
        const bool last = i + 1 == SAMPLE_PNP_COUNT;
        std::memcpy(&image[h], "$PnP", 4);
        image[h + 0x04] = 0x01;                    // structure revision
        image[h + 0x05] = SAMPLE_PNP_SIZE / 16;    // length in 16-byte units
        Put16(image, h + 0x06, last ? 0 : uint16_t(h + SAMPLE_PNP_SIZE));
        Put16(image, h + 0x0A, vendor);            // device identifier, low word
        Put16(image, h + 0x0C, device);            //   and high word
        Put16(image, h + 0x0E, maker);
        Put16(image, h + 0x10, PutString(image, strings, "SAS Disk " + std::to_string(i)));
        image[h + 0x12] = 0x01;                    // device type: mass storage,
        image[h + 0x13] = 0x07;                    //   SAS,
        image[h + 0x14] = 0x00;
        image[h + 0x15] = 0x14;                    // indicators: IPL device, may be shadowed
        Put16(image, h + 0x1A, uint16_t(CODE_OFFSET + 0x40 + i * 8));  // bootstrap entry
        image[h + 0x09] = uint8_t(0x100 - Sum(image, h, SAMPLE_PNP_SIZE));
    }
}

// Code- and data-like filling: short runs of instruction-like bytes, zero
// runs and text, from a fixed generator so every image is the same.
void PutFilling(std::vector<uint8_t>& image, size_t from) {
    static const uint8_t kCode[] = {0x55, 0x8B, 0xEC, 0x1E, 0x06, 0x60, 0xB8, 0x00, 0x00, 0xCD,
                                    0x1A, 0x66, 0xED, 0x66, 0xEF, 0x3C, 0x05, 0x74, 0x0C, 0xE8,
                                    0x61, 0x07, 0x1F, 0x5D, 0xC3, 0xCB, 0x89, 0x46, 0xFE, 0x8E};
    static const char kText[] = "SAS BIOS (c) Sample SAS Adapters. Press Ctrl-S to enter setup. ";
    uint32_t state = 0x2545F491u;
    size_t at = from;
    while (at < image.size()) {
        state = state * 1664525u + 1013904223u;
        const size_t run = 16 + (state >> 24) % 112;
        const unsigned kind = (state >> 8) % 8;
        for (size_t i = 0; i < run && at < image.size(); ++i, ++at) {
            state = state * 1664525u + 1013904223u;
            if (kind < 5)
                image[at] = (state >> 28) < 9 ? kCode[(state >> 16) % sizeof kCode] : uint8_t(state >> 20);
            else if (kind < 7)
                image[at] = kText[i % (sizeof kText - 1)];
            else
                image[at] = 0x00;
        }
    }
}

}  // namespace

std::vector<uint8_t> MakeSampleImage(uint16_t vendor, uint16_t device, size_t size) {
    if (size < SAMPLE_MIN_SIZE)
        throw std::invalid_argument("a sample image needs at least " + std::to_string(SAMPLE_MIN_SIZE) + " bytes");
    std::vector<uint8_t> image(size, 0x00);
    PutFilling(image, CODE_OFFSET);
    const size_t romBlocks = (size < OPTION_ROM_MAX ? size : OPTION_ROM_MAX) / ROM_BLOCK;

    image[0x00] = 0x55;
    image[0x01] = 0xAA;
    image[0x02] = uint8_t(romBlocks > 0xFF ? 0xFF : romBlocks);
    image[0x03] = 0xE9;  // jmp near to the initialisation entry
    Put16(image, 0x04, uint16_t(CODE_OFFSET - 0x06));
    std::memcpy(&image[0x06], "TVN-SAS", 7);
    Put16(image, 0x18, uint16_t(SAMPLE_PCIR_OFFSET));
    Put16(image, 0x1A, uint16_t(SAMPLE_PNP_OFFSET));
    Put16(image, 0x40, vendor);  // the adapter's own copies of its IDs
    Put16(image, 0x42, device);
    Put16(image, 0x44, vendor);  // subsystem IDs
    Put16(image, 0x46, 0x0001);
    Put16(image, 0x48, vendor);
    Put16(image, 0x4A, device);
    PutPciDataStructure(image, vendor, device, romBlocks);
    PutPnpHeaders(image, vendor, device);

    image[size - 1] = 0;
    image[size - 1] = uint8_t(0x100 - Sum(image, 0, size));
    return image;
}
