// The BIOS of the emulated PC as far as the program calls it: INT 10h
// functions 01h, 02h and 03h on the text screen (page 0), and the PCI BIOS
// functions B102h and B109h of INT 1Ah answered by the bench's PCI BIOS with
// its carry flag and AH, and the wait of INT 15h. Any other function is
// reported as unsupported.
#pragma once

#include "sim/machine.h"
#include "tools/tvnpc/emulated_cpu.h"
#include "tools/tvnpc/service_outcome.h"
#include "tools/tvnpc/text_screen.h"

namespace tvnpc {

ServiceOutcome VideoBios(EmulatedCpu& cpu, TextScreen& screen);
ServiceOutcome PciBios(EmulatedCpu& cpu, sim::Machine& machine);
// INT 15h AH=86h, the BIOS wait of CX:DX microseconds: the virtual clock
// moves on by that much and the host sleeps as long, so that a station on the
// bench's other side (a real process) has the time to let go of a file.
ServiceOutcome SystemServices(EmulatedCpu& cpu, sim::Machine& machine);

}  // namespace tvnpc
