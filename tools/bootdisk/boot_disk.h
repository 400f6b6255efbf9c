// The disk that tools/bootpc boots: its loader, a boot table of runs of the
// program, and the program itself (layout in tools/bootpc/boot_table.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/bootpc/boot_table.h"

struct DiskRun {
    std::vector<std::string> words;     // the command line, joined by blanks into the tail
    std::optional<BootAdapter> adapter;  // the memory-kind adapter the loader's PCI BIOS reports
    std::string stdinText;               // the program's standard input, at most BOOT_MAX_STDIN_BYTES
};

// Writes the disk, padded to whole cylinders of 16 heads and 63 sectors, which
// Bochs takes as the geometry of a flat image. Throws std::runtime_error when a
// file cannot be read or a run does not fit its record.
void WriteBootDisk(const std::filesystem::path& disk, const std::filesystem::path& loader,
                   const std::filesystem::path& program, const std::vector<DiskRun>& runs);
