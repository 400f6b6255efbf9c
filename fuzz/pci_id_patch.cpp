// The /id patch over a first chunk of any length and content: the patch
// refuses exactly what the fit check refuses and then changes nothing, and
// otherwise changes only bytes of the fields it rewrites, all inside the chunk
// and below the end the check computed, at the places the pointers held
// before the patch. The
// chunk lives in a heap block of exactly its length, so AddressSanitizer sees
// any access past it. Input: vendor ID and device ID (little-endian), then
// the chunk.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "flash/flash_range.h"
#include "fuzz/require.h"
#include "image/pci_id_patch.h"

namespace {

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

struct Range {
    uint32_t begin, end;
    bool Holds(uint32_t at) const { return at >= begin && at < end; }
    bool Meets(Range r) const { return begin < r.end && r.begin < end; }
};

constexpr Range COPIES[] = {{0x40, 0x44}, {0x48, 0x4C}};  // the image's own ID copies
constexpr uint32_t PNP_HEADERS = 10, PNP_SIZE = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint16_t vendorId = Get16(data), deviceId = Get16(data + 2);
    const uint32_t length = uint32_t(size - 4);
    uint8_t* chunk = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    std::memcpy(chunk, data + 4, length);
    const std::vector<uint8_t> before(chunk, chunk + length);

    // The pointers as the chunk holds them; a chunk too short for them is
    // tried with pointers 0, which no chunk that short fits.
    PciIdPointers pointers = {0, 0};
    const bool header = ReadPciIdPointers(chunk, length, &pointers);
    Require(header == (length >= 0x1C));
    if (header) Require(pointers.pciData == Get16(&before[0x18]) && pointers.pnpHeader == Get16(&before[0x1A]));
    const uint32_t end = PciIdPatchEnd(pointers);
    const bool patched = PatchPciIds(chunk, length, pointers, vendorId, deviceId);
    Require(patched == (end <= length));
    if (!patched) {
        Require(std::vector<uint8_t>(chunk, chunk + length) == before);
        std::free(chunk);
        return 0;
    }

    const uint32_t pcir = pointers.pciData, pnp = pointers.pnpHeader;
    std::vector<Range> fields(std::begin(COPIES), std::end(COPIES));
    const Range pcirIds{pcir + 4, pcir + 8};
    fields.push_back(pcirIds);
    for (uint32_t i = 0; i < PNP_HEADERS; ++i) fields.push_back({pnp + i * PNP_SIZE + 9, pnp + i * PNP_SIZE + 14});
    for (uint32_t at = 0; at < length; ++at) {
        if (chunk[at] == before[at]) continue;
        Require(at < end);
        bool inField = false;
        for (const Range& f : fields) inField |= f.Holds(at);
        Require(inField);
    }

    // What the patch wrote last holds: the copies always, a header and the PCI
    // Data Structure when nothing written after them overlaps them.
    for (const Range& c : COPIES) Require(Get16(chunk + c.begin) == vendorId && Get16(chunk + c.begin + 2) == deviceId);
    const Range headers{pnp, pnp + PNP_HEADERS * PNP_SIZE};
    for (uint32_t i = 0; i < PNP_HEADERS; ++i) {
        const Range header{pnp + i * PNP_SIZE, pnp + (i + 1) * PNP_SIZE};
        if (header.Meets(COPIES[0]) || header.Meets(COPIES[1])) continue;
        Require(Get16(chunk + header.begin + 0x0A) == vendorId && Get16(chunk + header.begin + 0x0C) == deviceId);
        Require(Sum8(chunk + header.begin, PNP_SIZE) == 0);
    }
    if (!pcirIds.Meets(headers) && !pcirIds.Meets(COPIES[0]) && !pcirIds.Meets(COPIES[1]))
        Require(Get16(chunk + pcir + 4) == vendorId && Get16(chunk + pcir + 6) == deviceId);
    std::free(chunk);
    return 0;
}
