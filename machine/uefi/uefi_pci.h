// PCI configuration space through the firmware's root bridges, walked as the
// PCI BIOS walks the buses: every root bridge in handle order, its buses in
// order, then device and function. A function found is reached through its
// own bridge (its segment, its apertures) from then on.
#pragma once

#include <stdint.h>

#include "machine/uefi/uefi_services.h"

// Locates the root bridges into g_Uefi on the first call; later calls keep them.
void FindRootBridges(void);

// The root bridge that accesses go through (MachUseHostBridge), or null
// when the machine has none.
EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* CurrentRootBridge(void);
