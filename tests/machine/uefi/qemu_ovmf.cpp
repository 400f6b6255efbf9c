/*
 * Turns a folder into a FAT disk image, boots a virtual machine from it and copies the image's
 * files back out. The order is fixed: find the tools, build and fill the image, run QEMU, then
 * read the image. QEMU runs on a thread of its own while the calling thread holds the serial
 * conversation, since each side waits for the other. Failures travel as text, and an empty string
 * means success.
 */
#include "tests/machine/uefi/qemu_ovmf.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/e2e/run_program.h"

namespace fs = std::filesystem;

namespace {

const char* const OVMF_FILES[] = {"/usr/share/OVMF/OVMF_CODE.fd", "/usr/share/ovmf/OVMF.fd", "/usr/share/qemu/OVMF.fd"};
const unsigned BOOT_TIMEOUT_SECONDS = 900;
const uintmax_t DISK_BYTES = 64u << 20;  // FAT32 needs more than 32 MiB

// Returns the first match in PATH order, or an empty string. Existence is tested, not the right to
// execute.
std::string FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (fs::exists(fs::path(dir) / name)) return (fs::path(dir) / name).string();
    return "";
}

std::string Run(const std::vector<std::string>& argv, const fs::path& dir) {
    const ProgramRun run = RunProgram(argv, dir, "", 60);
    if (run.status == 0) return "";
    return argv[0] + " ended with status " + std::to_string(run.status) + ": " + run.err + run.out;
}

// The shell counts five seconds down before it runs startup.nsh; any key but
// ESC ends the count, and the shell takes the key.
const ConsoleKeys SKIP_THE_COUNTDOWN = {"seconds to skip ", " "};

// Connects to QEMU's serial socket (QEMU waits for this before it starts),
// records what the console shows and types each step's keys once its text
// has appeared after the step before; returns when QEMU closes the console.
std::string Converse(const fs::path& socketPath, const std::vector<ConsoleKeys>& steps) {
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit sun_path with its end zero, so WORK has to be short; the zeroed address
    // supplies that last byte.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    bool connected = false;
    // QEMU may not be listening yet, so this tries for about 10 seconds (200 times 50 ms). If no
    // attempt succeeds, the loop below is skipped and the result is empty.
    for (int attempt = 0; attempt < 200 && !connected; ++attempt) {
        connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (!connected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string seen;
    size_t step = 0, from = 0;
    pollfd wait = {s, POLLIN, 0};
    // The limit counts from the last output, not from the start: 900 seconds without a byte end
    // the conversation.
    while (connected && poll(&wait, 1, int(BOOT_TIMEOUT_SECONDS) * 1000) > 0) {
        char buffer[4096];
        const ssize_t n = read(s, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, size_t(n));
        // One read may complete several steps, and a text may arrive split over two reads, so the
        // search runs on the whole record. Starting at `from` keeps a step from matching text an
        // earlier step has used.
        while (step < steps.size()) {
            const size_t at = seen.find(steps[step].after, from);
            if (at == std::string::npos) break;
            const std::string& keys = steps[step].keys;
            if (write(s, keys.data(), keys.size()) != ssize_t(keys.size())) break;
            from = at + steps[step].after.size();
            ++step;
        }
    }
    close(s);
    return seen;
}

}  // namespace

QemuBoot BootQemuWithOvmf(const fs::path& stage, const fs::path& work, const ConsoleKeys* keys) {
    QemuBoot boot;
    const std::string qemu = FindInPath("qemu-system-x86_64"), mformat = FindInPath("mformat"),
                      mcopy = FindInPath("mcopy");
    std::string ovmf;
    for (const char* candidate : OVMF_FILES)
        if (ovmf.empty() && fs::exists(candidate)) ovmf = candidate;
    if (qemu.empty()) boot.missing = "qemu-system-x86_64 (Debian package qemu-system-x86)";
    if (ovmf.empty()) boot.missing = "OVMF_CODE.fd (Debian package ovmf)";
    if (mformat.empty() || mcopy.empty()) boot.missing = "mformat and mcopy (Debian package mtools)";
    if (!boot.missing.empty()) return boot;

    fs::create_directories(work);
    const fs::path disk = work / "disk.img", back = work / "back";
    // resize_file needs an existing file; opening it also empties a disk left by an earlier boot.
    std::ofstream(disk, std::ios::binary).close();
    fs::resize_file(disk, DISK_BYTES);
    if ((boot.error = Run({mformat, "-i", disk.string(), "-F", "::"}, work)) != "") return boot;
    std::vector<std::string> copyIn = {mcopy, "-s", "-i", disk.string()};
    // Passing the entries rather than the folder puts startup.nsh in the disk's root.
    for (const auto& entry : fs::directory_iterator(stage)) copyIn.push_back(entry.path().string());
    copyIn.push_back("::/");
    if ((boot.error = Run(copyIn, work)) != "") return boot;

    // A virtio disk: on the default IDE disk OVMF's driver waits for every
    // command in timer-reading loops, most of a boot's time.
    std::vector<std::string> argv = {qemu, "-no-reboot", "-m", "256", "-net", "none", "-drive",
                                     "if=pflash,format=raw,readonly=on,file=" + ovmf, "-drive",
                                     "format=raw,if=virtio,file=" + disk.string()};
    const fs::path socketPath = work / "serial.sock";
    argv.insert(argv.end(), {"-display", "none", "-monitor", "none", "-chardev",
                             "socket,id=console,path=" + socketPath.string() + ",server=on,wait=on", "-serial",
                             "chardev:console"});
    std::vector<ConsoleKeys> steps = {SKIP_THE_COUNTDOWN};
    if (keys) steps.push_back(*keys);
    ProgramRun run;
    // `run` belongs to this thread until the join; it must not be read earlier.
    std::thread machine([&] { run = RunProgram(argv, work, "", BOOT_TIMEOUT_SECONDS); });
    const std::string conversation = Converse(socketPath, steps);
    machine.join();
    // Written before the status is looked at, so that a failed boot leaves its record too.
    std::ofstream(work / "serial.txt", std::ios::binary) << conversation << run.out << run.err;
    if (run.status != 0) {
        boot.error = "QEMU ended with status " + std::to_string(run.status) + "; its console is in " +
                     (work / "serial.txt").string();
        return boot;
    }
    fs::create_directories(back);
    // With -n, mcopy overwrites files of an earlier boot in WORK/back without asking.
    boot.error = Run({mcopy, "-s", "-n", "-i", disk.string(), "::/*", back.string()}, work);
    return boot;
}
