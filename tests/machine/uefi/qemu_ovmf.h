// One boot of QEMU with Debian's OVMF from a FAT disk made of a folder: the
// UEFI Shell runs the folder's startup.nsh, which ends with "reset -s", at
// once (the boot types a key at the shell's count-down).
#pragma once

#include <filesystem>
#include <string>

struct QemuBoot {
    std::string missing;  // a tool or file the boot needs and does not find; nothing ran
    std::string error;    // the boot failed; what is known of why
};

// Keys typed on the serial console once it has shown a text.
struct ConsoleKeys {
    std::string after;
    std::string keys;
};

// Copies STAGE onto a new disk in WORK, boots, and copies the disk's files
// back into WORK/back. The serial console's output is kept in WORK/serial.txt;
// with KEYS, they are typed there when their text has appeared.
QemuBoot BootQemuWithOvmf(const std::filesystem::path& stage, const std::filesystem::path& work,
                          const ConsoleKeys* keys = nullptr);
