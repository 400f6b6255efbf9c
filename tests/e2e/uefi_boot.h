// One boot of QEMU with OVMF that runs TVNPROG.EFI for a list of cases from
// the UEFI Shell's startup.nsh, each in a folder of its own on a FAT disk
// with its output redirected to a file and its %lasterror% recorded.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_case.h"

struct UefiCaseRun {
    bool ran = false;  // the shell recorded a status for the case
    std::string out;   // as the program wrote it (ASCII through ">a", CR LF line ends)
    int status = -1;
};

struct UefiBoot {
    std::string missing;  // a tool or file the boot needs and does not find; nothing ran
    std::string error;    // the boot failed; what is known of why
    std::vector<UefiCaseRun> runs;  // one per case, in order
};

// Boots once in WORK (a fresh folder) with the program of BUILD_DIR.
UefiBoot BootUefiCases(const std::vector<const E2eCase*>& cases, const std::filesystem::path& buildDir,
                       const std::filesystem::path& work);
