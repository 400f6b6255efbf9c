// PCI configuration space through the firmware's root bridges, walked as the
// PCI BIOS walks the buses: every root bridge in handle order, its buses in
// order, then device and function.
#pragma once

#include <stdint.h>

#include "machine/uefi/uefi_services.h"

// Locates the root bridges into g_Uefi on the first call; later calls keep them.
void FindRootBridges(void);

// The root bridge that decodes the bus, or null.
EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* RootBridgeOfBus(uint8_t bus);
