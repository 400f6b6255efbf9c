// The physical memory window on the bench: what the processor would do with
// the descriptor table that the system code prepared.
#pragma once

#include <cstdint>

#include "sim/machine.h"

// One round trip: interrupts off, the window base stored by the system code,
// the descriptors checked as the processor would use them, one dword moved at
// the base of SEL_WINDOW, interrupts on. Returns the dword read (0 for a write).
uint32_t HostWindowAccess(sim::Machine& machine, bool write, uint32_t value);

// The base a descriptor of g_Gdt holds, from its stored bytes.
uint32_t DescriptorBase(const uint8_t* descriptor);
