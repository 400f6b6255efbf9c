// What must hold before the layer reaches the machine's PCI functions, each a
// refusal (refusal.h) when it does not: root with CAP_SYS_RAWIO, no kernel
// lockdown that blocks port and BAR access, and no kernel driver bound to the
// function whose registers the run is about to touch.
#pragma once

#include "machine/linux/pci_functions.h"

// Root and lockdown: checked once, at the layer's first PCI call.
void CheckMachineAccess();

// The function's `driver` link: a bound driver owns the registers.
void CheckNoDriverBound(const LinuxPciFunction& function);
