/*
 * Writes a position-dependent pattern to two 64 KiB regions through the firmware's memory move,
 * and later reads them back to count the bytes that differ. Both directions share the one buffer
 * g_Chunk, so fills and checks must not overlap in time. FillWindowPattern has to come first,
 * since the check recomputes the pattern instead of keeping a copy.
 */
#include "tools/bootpc/window_memory.h"

#include "tools/bootpc/bios.h"

namespace {

const uint32_t CHUNK = 2048;
uint8_t g_Chunk[CHUNK];

// Offset 0x1234 gives 0x34 ^ 0x12 ^ 0xA5 = 0x83; the high byte makes successive 256-byte pages
// differ.
uint8_t PatternByte(uint32_t offset) { return uint8_t(offset ^ (offset >> 8) ^ 0xA5); }

uint8_t FillRegion(uint32_t base) {
    for (uint32_t at = 0; at < WINDOW_BYTES; at += CHUNK) {
        for (uint32_t i = 0; i < CHUNK; ++i) g_Chunk[i] = PatternByte(at + i);
        if (!MoveExtendedMemory(LoaderOffset(g_Chunk), base + at, CHUNK)) return 0;
    }
    return 1;
}

// Bytes of the region that differ from the pattern, except in [skipFrom, skipTo).
uint8_t CountChanges(uint32_t base, uint32_t skipFrom, uint32_t skipTo, uint32_t* changed) {
    *changed = 0;
    for (uint32_t at = 0; at < WINDOW_BYTES; at += CHUNK) {
        if (!MoveExtendedMemory(base + at, LoaderOffset(g_Chunk), CHUNK)) return 0;
        for (uint32_t i = 0; i < CHUNK; ++i) {
            const uint32_t offset = at + i;
            if ((offset < skipFrom || offset >= skipTo) && g_Chunk[i] != PatternByte(offset)) ++*changed;
        }
    }
    return 1;
}

uint32_t DwordAt(uint32_t address) {
    uint32_t value = 0;
    MoveExtendedMemory(address, LoaderOffset(&value), 4);
    return value;
}

}  // namespace

uint8_t FillWindowPattern(uint32_t base) { return FillRegion(base) && FillRegion(base & ~A20_BIT_ADDRESS); }

void FindWindowChanges(uint32_t base, WindowChanges* out) {
    out->control = DwordAt(base + CONTROL_OFFSET);
    out->address = DwordAt(base + ADDRESS_OFFSET);
    // The check stops at the first failed move and may leave aliasChanged unset, so test readable
    // before using the counts. The equal bounds 0, 0 skip nothing.
    out->readable = CountChanges(base, CONTROL_OFFSET, ADDRESS_OFFSET + 4, &out->otherChanged) &&
                    CountChanges(base & ~A20_BIT_ADDRESS, 0, 0, &out->aliasChanged);
}
