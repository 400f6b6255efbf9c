/*
 * Performs a physical window access as one dword moved in simulated memory. HostWindowAccess lets
 * the system code store the window base, reports descriptor mistakes to the machine, and then
 * takes the address from the bytes of g_Gdt, so a wrongly stored base reaches the wrong memory
 * here too. The store has to come first, because both the check and the address read the table it
 * changes.
 */
#include "machine/bench/host_window.h"

#include <cstdio>
#include <string>

#include "machine/bench/bench_machine.h"
#include "machine/machine.h"
#include "platform/phys_window.h"

// The base is split over bytes 2 to 4 and byte 7: 00 00 10 and FE give 0xFE100000.
uint32_t DescriptorBase(const uint8_t* d) {
    return uint32_t(d[2]) | uint32_t(d[3]) << 8 | uint32_t(d[4]) << 16 | uint32_t(d[7]) << 24;
}

namespace {

// A descriptor the switch relies on: limit 0xFFFFF, byte granular, 16-bit, ring 0.
bool DescriptorIs(const uint8_t* d, uint8_t access, uint32_t base) {
    return d[0] == 0xFF && d[1] == 0xFF && d[5] == access && d[6] == 0x0F && DescriptorBase(d) == base;
}

void CheckDescriptors(sim::Machine& machine) {
    const uint32_t programBase = uint32_t(BENCH_PROGRAM_SEGMENT) * 16;
    char what[96];
    // A GDTR limit is the last valid offset: four descriptors of 8 bytes end at 0x1F.
    if (g_GdtPtr.limit != 0x1F || g_GdtPtr.base != programBase + MachNearOffset(g_Gdt)) {
        std::snprintf(what, sizeof what, "window: GDTR limit 0x%X base 0x%X does not describe g_Gdt",
                      g_GdtPtr.limit, g_GdtPtr.base);
        machine.protocolFault(what);
    }
    if (!DescriptorIs(g_Gdt + SEL_CODE, 0x9A, programBase))
        machine.protocolFault("window: SEL_CODE does not mirror the code segment");
    if (!DescriptorIs(g_Gdt + SEL_DATA, 0x92, programBase))
        machine.protocolFault("window: SEL_DATA does not mirror the data segment");
    // The base is not compared here, since it moves with the window.
    const uint8_t* w = g_Gdt + SEL_WINDOW;
    if (w[0] != 0xFF || w[1] != 0xFF || w[5] != 0x92 || w[6] != 0x0F)
        machine.protocolFault("window: SEL_WINDOW is not a 1 MiB read/write data segment");
}

}  // namespace

uint32_t HostWindowAccess(sim::Machine& machine, bool write, uint32_t value) {
    MachDisableInterrupts();
    StoreWindowBase();
    CheckDescriptors(machine);
    const uint32_t linear = DescriptorBase(g_Gdt + SEL_WINDOW);
    uint32_t result = 0;
    if (write) {
        machine.memoryWrite(linear, 4, value);
    } else {
        result = machine.memoryRead(linear, 4);
        g_PhysParked = result;
    }
    MachEnableInterrupts();
    return result;
}
