// A case's bench as the machine TVNSIM.EFI (the tests' UEFI driver) is to
// simulate: the adapters behind the firmware's first root bridge with their
// parts, faults and flash contents.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/case_checks.h"
#include "tests/machine/uefi/sim_driver/sim_machine.h"

struct SimMachineFiles {
    SimMachine machine{};
    std::vector<Bytes> flash;  // one SIM_FLASH_BYTES image per adapter
    std::string unsupported;   // what of the bench the driver cannot simulate; empty when it can
};

SimMachineFiles SimMachineOfBench(const std::filesystem::path& benchDir);
