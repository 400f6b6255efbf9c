// The parts of a standard PC that every simulated machine has besides RAM and
// the PCI BIOS: the 8042 keyboard controller and system control port A.
#pragma once

#include "sim/machine.h"

namespace sim {

void AddStandardPcDevices(Machine& machine);

}  // namespace sim
