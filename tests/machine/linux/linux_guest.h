// One boot of Debian's own kernel under QEMU (no disk, serial console, TCG)
// with a busybox initramfs that holds build/tvnprog-linux and runs a list of
// shell commands, one after the other, each in a directory of its own. Each
// command's standard output and exit status come back through the second
// serial port, base64 between markers, since the console mixes in the kernel's
// lines.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct GuestCommand {
    std::string shell;  // run by busybox sh in the command's directory; "$P" is the program
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;  // put into that directory first
};

struct GuestResult {
    bool ran = false;
    std::string out;
    int status = -1;
};

struct GuestBoot {
    std::string missing;  // what this machine lacks to boot (kernel, busybox, cpio, QEMU); empty when none
    std::string error;    // what went wrong on the way; empty when the boot ran
    std::vector<GuestResult> results;
};

// MACHINE is QEMU's "pc" (i440fx) or "q35"; DEVICES are QEMU's -device options of the boot,
// OPTIONS further QEMU words (-object ...).
GuestBoot BootLinuxGuest(const std::string& machine, const std::vector<std::string>& devices,
                         const std::vector<GuestCommand>& commands, const std::filesystem::path& program,
                         const std::filesystem::path& work, const std::vector<std::string>& options = {});

// WORD quoted for the shell.
std::string ShellWord(const std::string& word);
