/*
 * Boots the files of a stage directory under QEMU with OVMF firmware and brings back what the
 * guest left on its disk. The stage is packed into a fresh disk image with mtools, the machine
 * runs until it ends, and the image's files are then copied into work/back. The result keeps two
 * kinds of trouble apart: missing names a tool or firmware that was not found, before anything is
 * written, and error holds the first step that failed.
 */
#include "tests/uefi/qemu_ovmf.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/e2e/run_program.h"

namespace fs = std::filesystem;

namespace {

const char* const OVMF_FILES[] = {"/usr/share/OVMF/OVMF_CODE.fd", "/usr/share/ovmf/OVMF.fd", "/usr/share/qemu/OVMF.fd"};
const unsigned BOOT_TIMEOUT_SECONDS = 240;
const uintmax_t DISK_BYTES = 64u << 20;  // FAT32 needs more than 32 MiB

std::string FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (fs::exists(fs::path(dir) / name)) return (fs::path(dir) / name).string();
    return "";
}

// The empty string means success, so a caller can store the result in boot.error and test it in
// one expression.
std::string Run(const std::vector<std::string>& argv, const fs::path& dir) {
    const ProgramRun run = RunProgram(argv, dir, "", 60);
    if (run.status == 0) return "";
    return argv[0] + " ended with status " + std::to_string(run.status) + ": " + run.err + run.out;
}

}  // namespace

QemuBoot BootQemuWithOvmf(const fs::path& stage, const fs::path& work) {
    QemuBoot boot;
    const std::string qemu = FindInPath("qemu-system-x86_64"), mformat = FindInPath("mformat"),
                      mcopy = FindInPath("mcopy");
    std::string ovmf;
    // The first existing file in list order wins: once ovmf is set, later candidates are passed
    // over.
    for (const char* candidate : OVMF_FILES)
        if (ovmf.empty() && fs::exists(candidate)) ovmf = candidate;
    if (qemu.empty()) boot.missing = "qemu-system-x86_64 (Debian package qemu-system-x86)";
    if (ovmf.empty()) boot.missing = "OVMF_CODE.fd (Debian package ovmf)";
    if (mformat.empty() || mcopy.empty()) boot.missing = "mformat and mcopy (Debian package mtools)";
    if (!boot.missing.empty()) return boot;

    fs::create_directories(work);
    const fs::path disk = work / "disk.img", back = work / "back";
    // Opening for output empties an image left by an earlier run, so the resize below yields
    // nothing but zero bytes.
    std::ofstream(disk, std::ios::binary).close();
    fs::resize_file(disk, DISK_BYTES);
    if ((boot.error = Run({mformat, "-i", disk.string(), "-F", "::"}, work)) != "") return boot;
    std::vector<std::string> copyIn = {mcopy, "-s", "-i", disk.string()};
    // Naming the entries one by one puts them in the root of the disk, not under a directory named
    // like the stage.
    for (const auto& entry : fs::directory_iterator(stage)) copyIn.push_back(entry.path().string());
    copyIn.push_back("::/");
    if ((boot.error = Run(copyIn, work)) != "") return boot;

    // With -no-reboot a guest reset ends QEMU instead of starting the boot again; -nographic sends
    // the serial console to standard output, where it is captured.
    const ProgramRun run = RunProgram({qemu, "-nographic", "-no-reboot", "-m", "256", "-net", "none", "-drive",
                                       "if=pflash,format=raw,readonly=on,file=" + ovmf, "-drive",
                                       "format=raw,file=" + disk.string()},
                                      work, "", BOOT_TIMEOUT_SECONDS);
    // Written before the status is tested, so a failed boot leaves its console too.
    std::ofstream(work / "serial.txt", std::ios::binary) << run.out << run.err;
    if (run.status != 0) {
        boot.error = "QEMU ended with status " + std::to_string(run.status) + "; its console is in " +
                     (work / "serial.txt").string();
        return boot;
    }
    fs::create_directories(back);
    // With -n mcopy overwrites files of an earlier run in back without asking.
    boot.error = Run({mcopy, "-s", "-n", "-i", disk.string(), "::/*", back.string()}, work);
    return boot;
}
