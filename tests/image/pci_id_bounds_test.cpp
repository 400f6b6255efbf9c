// The /id patch on hostile pointers: it reads both pointers once, as found,
// and touches no byte outside the chunk, whatever the pointers and the
// chunk's length. The chunk ends where unmapped memory begins, so a write
// past it stops the test at once.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/image_commands.h"
#include "image/pci_id_patch.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t VENDOR = 0x9005;
constexpr uint16_t DEVICE = 0x0450;

// What the patch is running on, for the message of a write past the chunk.
char g_case[96];

void ReportWritePastTheChunk(int) {
    static const char prefix[] = "PatchPciIds wrote past the chunk: ";
    (void)!write(2, prefix, sizeof prefix - 1);
    (void)!write(2, g_case, strlen(g_case));
    (void)!write(2, "\n", 1);
    _exit(1);
}

// Room for a chunk followed by more unmapped bytes than a 16-bit pointer plus
// the ten headers can reach.
class GuardedChunk {
public:
    GuardedChunk() {
        page_ = size_t(sysconf(_SC_PAGESIZE));
        guard_ = (0x10000 + 0x400 + page_ - 1) / page_ * page_;
        base_ = static_cast<uint8_t*>(mmap(nullptr, page_ + guard_, PROT_READ | PROT_WRITE,
                                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + page_, guard_, PROT_NONE);
        struct sigaction report {};
        report.sa_handler = ReportWritePastTheChunk;
        sigaction(SIGSEGV, &report, &previous_);
    }
    ~GuardedChunk() {
        sigaction(SIGSEGV, &previous_, nullptr);
        munmap(base_, page_ + guard_);
    }
    // Copies the bytes so that they end right before the unmapped memory.
    uint8_t* Place(const uint8_t* bytes, size_t length) {
        uint8_t* chunk = base_ + page_ - length;
        memcpy(chunk, bytes, length);
        return chunk;
    }

private:
    size_t page_ = 0, guard_ = 0;
    uint8_t* base_ = nullptr;
    struct sigaction previous_ {};
};

void PutWord(uint8_t* at, uint16_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

// One patch of a chunk of n bytes whose pointers are pciData and pnpHeader
// (written into it when it can hold them): it patches exactly when the fit
// check allows, and changes nothing when it refuses.
void PatchOnce(GuardedChunk& room, Bytes& content, uint32_t n, uint16_t pciData, uint16_t pnpHeader) {
    snprintf(g_case, sizeof g_case, "pointers 0x%X 0x%X, length 0x%X", pciData, pnpHeader, n);
    if (n >= 0x1C) {
        PutWord(&content[0x18], pciData);
        PutWord(&content[0x1A], pnpHeader);
    }
    uint8_t* chunk = room.Place(content.data(), n);
    PciIdPointers pointers = {pciData, pnpHeader};
    if (n >= 0x1C) {
        PciIdPointers read = {0, 0};
        ASSERT_EQ(ReadPciIdPointers(chunk, n, &read), 1) << g_case;
        ASSERT_EQ(read.pciData, pciData);
        ASSERT_EQ(read.pnpHeader, pnpHeader);
    } else {
        ASSERT_EQ(ReadPciIdPointers(chunk, n, &pointers), 0) << g_case;
    }
    const bool fits = n >= 0x1C && PciIdPatchEnd(pointers) <= n;
    ASSERT_EQ(PatchPciIds(chunk, n, pointers, VENDOR, DEVICE), fits ? 1 : 0) << g_case;
    if (!fits) ASSERT_EQ(memcmp(chunk, content.data(), n), 0) << "a refused patch changed the chunk: " << g_case;
}

// Pointer values around every edge: the pointer fields themselves, the
// chunk's end, the sign bit and the end of a 16-bit offset.
const uint16_t kEdges[] = {0,      0x13,   0x14,   0x15,   0x16,   0x17,   0x18,   0x1A,   0x44,   0x2C0,  0x2C4,
                           0x3F8,  0x3FC,  0x400,  0x404,  0x7FFF, 0x8000, 0xFEC0, 0xFFF0, 0xFFF8, 0xFFFE, 0xFFFF};

TEST(PciIdPatchBounds, EveryLengthWithPointersAtTheEdges) {
    GuardedChunk room;
    Bytes content(CHUNK_SIZE, 0);
    for (uint32_t n = 0; n <= CHUNK_SIZE; ++n)
        for (uint16_t pciData : kEdges)
            for (uint16_t pnpHeader : kEdges) ASSERT_NO_FATAL_FAILURE(PatchOnce(room, content, n, pciData, pnpHeader));
}

// Every pair of pointers that can fit a chunk, each on both sides of the
// length it needs, and in a whole chunk.
TEST(PciIdPatchBounds, EveryPointerPairAtItsShortestChunk) {
    GuardedChunk room;
    Bytes content(CHUNK_SIZE, 0x5A);
    for (uint32_t pciData = 0; pciData <= CHUNK_SIZE; ++pciData)
        for (uint32_t pnpHeader = 0; pnpHeader <= CHUNK_SIZE; ++pnpHeader) {
            const uint32_t end = PciIdPatchEnd({uint16_t(pciData), uint16_t(pnpHeader)});
            for (uint32_t n : {end - 1, end, CHUNK_SIZE})
                if (n <= CHUNK_SIZE)
                    ASSERT_NO_FATAL_FAILURE(PatchOnce(room, content, n, uint16_t(pciData), uint16_t(pnpHeader)));
        }
}

uint16_t Word(const Bytes& b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }

// The patch as documented, over a vector whose at() refuses any byte outside
// it: the IDs at the PCI Data Structure, ten headers with their checksums,
// then the four copies, with both pointers taken before the first write.
Bytes ModelPatch(Bytes b, uint16_t vendor, uint16_t device) {
    const size_t pciData = Word(b, 0x18), pnpHeader = Word(b, 0x1A);
    const auto put = [&](size_t at, uint16_t value) {
        b.at(at) = uint8_t(value);
        b.at(at + 1) = uint8_t(value >> 8);
    };
    put(pciData + 4, vendor);
    put(pciData + 6, device);
    for (size_t i = 0; i < 10; ++i) {
        const size_t header = pnpHeader + 32 * i;
        put(header + 0x0A, vendor);
        put(header + 0x0C, device);
        b.at(header + 0x09) = 0;
        unsigned sum = 0;
        for (size_t j = 0; j < 32; ++j) sum += b.at(header + j);
        b.at(header + 0x09) = uint8_t(0x100 - sum % 256);
    }
    put(0x40, vendor);
    put(0x42, device);
    put(0x48, vendor);
    put(0x4A, device);
    return b;
}

// A 320-byte chunk, all zero but the pointer to the PCI Data Structure, so
// that its IDs land on the pointers: the headers stay where the pointer at
// 0x1A was found, whatever vendor ID lands on it.
TEST(PciIdPatchBounds, IdsOnThePointersKeepThePointersAsFound) {
    GuardedChunk room;
    for (uint16_t pciData = 0x13; pciData <= 0x17; ++pciData)
        for (uint16_t vendor : {uint16_t(0x9005), uint16_t(0x0400), uint16_t(0xFFF0)}) {
            Bytes content(320, 0);
            content[0x18] = uint8_t(pciData);
            snprintf(g_case, sizeof g_case, "PCI Data Structure at 0x%X, vendor 0x%04X", pciData, vendor);
            uint8_t* chunk = room.Place(content.data(), content.size());
            PciIdPointers pointers = {0, 0};
            ASSERT_EQ(ReadPciIdPointers(chunk, 320, &pointers), 1);
            ASSERT_EQ(PatchPciIds(chunk, 320, pointers, vendor, DEVICE), 1) << g_case;
            EXPECT_EQ(Bytes(chunk, chunk + 320), ModelPatch(content, vendor, DEVICE)) << g_case;
        }
}

}  // namespace
