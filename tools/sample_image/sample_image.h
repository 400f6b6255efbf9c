// A realistic firmware image for the virtual bench: an option ROM with its PCI
// Data Structure, ten PnP Expansion Headers and the adapter's own ID copies,
// followed by code- and data-like filling, the whole image summing to 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint16_t SAMPLE_VENDOR_ID = 0x1E5A;
constexpr uint16_t SAMPLE_DEVICE_ID = 0x4100;
constexpr size_t SAMPLE_IMAGE_SIZE = 192 * 1024;

// Layout of the option-ROM header the image carries (offsets from its start).
constexpr size_t SAMPLE_PCIR_OFFSET = 0x60;    // PCI Data Structure, pointed to from 0x18
constexpr size_t SAMPLE_PNP_OFFSET = 0x80;     // first of the ten PnP headers, pointed to from 0x1A
constexpr size_t SAMPLE_PNP_COUNT = 10;
constexpr size_t SAMPLE_PNP_SIZE = 32;

constexpr size_t SAMPLE_MIN_SIZE = 1024;       // the option-ROM header and its strings fit

// size: bytes of the image, at least SAMPLE_MIN_SIZE (std::invalid_argument
// otherwise); the image's last byte is its checksum.
std::vector<uint8_t> MakeSampleImage(uint16_t vendor = SAMPLE_VENDOR_ID, uint16_t device = SAMPLE_DEVICE_ID,
                                     size_t size = SAMPLE_IMAGE_SIZE);
