// One boot of QEMU with OVMF that runs TVNPROG.EFI for a list of cases from
// the UEFI Shell's startup.nsh, each in a folder of its own on a FAT disk
// with its output redirected to a file and its %lasterror% recorded.
//
// On a bare machine the cases meet QEMU's own PCI functions only. On a
// simulated one the shell loads TVNSIM.EFI (tests/machine/uefi/sim_driver)
// first, and every case runs on its bench: the case's setup is made on the
// host, TVNSIMCTL.EFI hands the bench's adapters and flash to the driver
// before the program and takes them back after it, and the case's folder
// comes back with a tvnbench/ that holds the final flash images, status
// registers and protocol-fault count, so that the host's checks apply.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_case.h"
#include "tests/machine/uefi/sim_driver/sim_machine.h"

struct UefiCaseRun {
    bool ran = false;  // the shell recorded a status for the case
    std::string out;   // as the program wrote it (ASCII through ">a", CR LF line ends)
    int status = -1;
    std::filesystem::path folder;  // the case's folder as the run left it
    SimReport report{};            // simulated: what the driver counted
};

struct UefiBoot {
    std::string missing;  // a tool or file the boot needs and does not find; nothing ran
    std::string error;    // the boot failed; what is known of why
    std::vector<UefiCaseRun> runs;  // one per case, in order
};

// A case with a machine of its own for the driver, when it is not its bench's.
struct UefiCase {
    const E2eCase* c;
    const SimMachine* machine = nullptr;  // simulated: this machine, its flash erased, instead of the bench
    // How the shell gives the program its input, when not as the case's
    // input says ("< NUL" for none, else "<a" from a file).
    std::string inputRedirection;
    std::string program = "TVNPROG.EFI";  // of BUILD_DIR, or of BUILD_DIR/tests
};

enum class UefiMachine { Bare, Simulated };

// Boots once in WORK (a fresh folder) with the programs of BUILD_DIR.
UefiBoot BootUefiCases(const std::vector<UefiCase>& cases, const std::filesystem::path& buildDir,
                       const std::filesystem::path& work, UefiMachine machine = UefiMachine::Bare);
