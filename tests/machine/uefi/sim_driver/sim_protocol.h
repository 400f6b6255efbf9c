// The protocol through which TVNSIMCTL.EFI sets up and reads back the
// machine TVNSIM.EFI simulates, one case at a time.
#pragma once

extern "C" {
#include <efi.h>
}

#include "tests/machine/uefi/sim_driver/sim_machine.h"

#define TVN_SIM_PROTOCOL_GUID \
    { 0x6f3c1a52, 0x8e0d, 0x4b7a, { 0x9d, 0x41, 0x2c, 0x5e, 0x77, 0x10, 0xa3, 0x58 } }

struct TVN_SIM_PROTOCOL {
    // Replaces the simulated machine: the adapters (FLASH holds each one's
    // SIM_FLASH_BYTES in order) and the added root bridges. EFI_INVALID_PARAMETER
    // for a description that does not fit.
    EFI_STATUS(EFIAPI* Begin)(const SimMachine* machine, const UINT8* flash);
    // The adapters' flash contents and the counters since Begin; then the
    // machine is empty again and the added bridges are gone.
    EFI_STATUS(EFIAPI* End)(UINT8* flash, SimReport* report);
};
