/*
 * Boots a throwaway Linux guest under QEMU and brings back what each command printed and its exit
 * status. BootLinuxGuest packs busybox, the program and one numbered directory per command into an
 * initramfs, whose generated init script runs them in order. Results travel as text over the
 * second serial port into a report file, which is parsed after QEMU has ended. The script's BEGIN,
 * STATUS and ALL-DONE markers and the parser must therefore change together.
 */
#include "tests/machine/linux/linux_guest.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/e2e/run_program.h"
#include "tests/test_files.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// The newest kernel Debian's linux-image package put into /boot.
fs::path FindKernel() {
    std::vector<fs::path> kernels;
    // With the error code, an unreadable or absent /boot gives an empty listing instead of an
    // exception, and so the empty path that the caller reports as missing.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/boot", error))
        if (entry.path().filename().string().rfind("vmlinuz-", 0) == 0) kernels.push_back(entry.path());
    std::sort(kernels.begin(), kernels.end());
    return kernels.empty() ? fs::path() : kernels.back();
}

// Collects six bits per character and emits a byte whenever eight are there. "L2w=" gives 11, 54
// and 48: after two characters 758 >> 4 is 2Fh, '/', and after the third the next eight bits are
// 6Ch, 'l'. The two bits left over are dropped.
std::string Base64Decode(const std::string& text) {
    static const std::string ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0, count = 0;
    for (char c : text) {
        const size_t at = ALPHABET.find(c);
        if (at == std::string::npos) continue;  // line feeds, padding
        bits = bits << 6 | unsigned(at);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char(bits >> count & 0xFF);
        }
    }
    return out;
}

// The init script: mounts, runs every command, reports on ttyS1, powers off.
std::string InitScript(size_t commands) {
    // seq includes its upper bound, hence the count less one. The status is saved right after the
    // command, before another command can replace $?. Base64 carries arbitrary output bytes
    // through the serial line as plain text; standard error goes to a separate file and is not
    // reported.
    std::ostringstream s;
    s << "#!/bin/busybox sh\n"
         "/bin/busybox --install -s /bin\n"
         "mount -t devtmpfs devtmpfs /dev\n"
         "mount -t proc proc /proc\n"
         "mount -t sysfs sysfs /sys\n"
         "mount -t securityfs securityfs /sys/kernel/security 2>/dev/null\n"
         "mount -t tmpfs tmpfs /tmp\n"
         "P=/tvnprog-linux\n"
         "export P\n"
         "for i in $(seq 0 " << (commands ? commands - 1 : 0) << "); do\n"
         "  cd /cases/$i || continue\n"
         "  sh ./command > /tmp/out 2>/tmp/err </dev/null\n"
         "  status=$?\n"
         "  { echo \"BEGIN $i\"; base64 /tmp/out; echo \"STATUS $i $status\"; } > /dev/ttyS1\n"
         "done\n"
         "echo ALL-DONE > /dev/ttyS1\n"
         "poweroff -f\n";
    return s.str();
}

}  // namespace

// Inside single quotes the shell treats every character literally except the quote itself, which
// has to close the string, appear escaped and open it again: it's becomes 'it'\''s'.
std::string ShellWord(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Ends in one of three ways: missing names the absent tools, error tells why the archive or the
// boot failed, or results holds one entry per command in the same order. The work directory stays
// in place, so the console and report files can be read afterwards.
GuestBoot BootLinuxGuest(const std::string& machine, const std::vector<std::string>& devices,
                         const std::vector<GuestCommand>& commands, const fs::path& program, const fs::path& work,
                         const std::vector<std::string>& options) {
    GuestBoot boot;
    const fs::path kernel = FindKernel();
    if (kernel.empty()) boot.missing = "a kernel in /boot (linux-image-amd64)";
    for (const char* tool : {"/bin/busybox", "/usr/bin/cpio", "/usr/bin/qemu-system-x86_64"})
        if (!fs::exists(tool)) boot.missing += std::string(boot.missing.empty() ? "" : ", ") + tool;
    if (!fs::exists(program)) boot.missing += std::string(boot.missing.empty() ? "" : ", ") + program.string();
    if (!boot.missing.empty()) return boot;

    const fs::path root = work / "initramfs";
    fs::create_directories(root);
    for (const char* dir : {"bin", "proc", "sys", "tmp", "etc", "dev"}) fs::create_directories(root / dir);
    fs::copy_file("/bin/busybox", root / "bin/busybox");
    fs::copy_file(program, root / "tvnprog-linux");
    WriteFile(root / "etc/passwd", "root:x:0:0:root:/:/bin/sh\nnobody:x:65534:65534:nobody:/:/bin/sh\n");
    WriteFile(root / "etc/group", "root:x:0:\nnogroup:x:65534:\n");
    WriteFile(root / "init", InitScript(commands.size()));
    // A file written by a stream has no execute permission, and the kernel must be able to execute
    // /init.
    fs::permissions(root / "init", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    for (size_t i = 0; i < commands.size(); ++i) {
        const fs::path dir = root / "cases" / std::to_string(i);
        fs::create_directories(dir);
        WriteFile(dir / "command", commands[i].shell + "\n");
        for (const auto& [name, content] : commands[i].files)
            WriteFile(dir / name, std::string(content.begin(), content.end()));
    }
    // Every case directory is writable by a user too, for the runs as nobody.
    for (const auto& entry : fs::recursive_directory_iterator(root / "cases"))
        fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
    // The recursive walk visits what is inside cases but not cases itself.
    fs::permissions(root / "cases", fs::perms::all, fs::perm_options::add);
    const fs::path initrd = work / "initrd.cpio";
    // find runs inside the root directory, so the archived names are relative to the guest's root.
    // The archive is written next to that directory, not in it, or it would pick up itself.
    const ProgramRun archive =
        RunProgram({"/bin/sh", "-c", "find . | cpio -o -H newc --quiet > " + ShellWord(initrd.string())}, root, "");
    if (archive.status != 0) {
        boot.error = "cpio: " + archive.err;
        return boot;
    }
    const fs::path console = work / "console.txt", report = work / "report.txt";
    // The order of the two -serial options matters: the first becomes ttyS0, the kernel's console,
    // and the second ttyS1, where the init script reports.
    std::vector<std::string> argv = {"/usr/bin/qemu-system-x86_64", "-machine", machine, "-m", "256", "-display",
                                     "none", "-no-reboot", "-nic", "none", "-monitor", "none", "-serial",
                                     "file:" + console.string(), "-serial", "file:" + report.string(), "-kernel",
                                     kernel.string(), "-initrd", initrd.string(), "-append",
                                     "console=ttyS0 panic=-1 quiet"};
    for (const std::string& device : devices) argv.insert(argv.end(), {"-device", device});
    argv.insert(argv.end(), options.begin(), options.end());
    const ProgramRun qemu = RunProgram(argv, work, "", 300);
    std::string text = ReadText(report);
    // Removing each carriage return loses none of the program's own, since those are inside the
    // base64 text.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());  // the serial line's CR LF
    // The marker decides whether the boot succeeded; QEMU's exit status only goes into the
    // message.
    if (text.find("ALL-DONE") == std::string::npos) {
        boot.error = "the guest did not finish (QEMU status " + std::to_string(qemu.status) + ": " + qemu.err +
                     "); its console is in " + console.string();
        return boot;
    }
    boot.results.resize(commands.size());
    for (size_t i = 0; i < commands.size(); ++i) {
        // The line feed after BEGIN 1 and the blank after STATUS 1 keep command 1 from matching
        // the markers of command 10.
        const std::string begin = "BEGIN " + std::to_string(i) + "\n", status = "STATUS " + std::to_string(i) + " ";
        const size_t b = text.find(begin), s = text.find(status, b == std::string::npos ? 0 : b);
        // A command without both markers keeps its default entry, and the later ones are still
        // read.
        if (b == std::string::npos || s == std::string::npos) continue;
        GuestResult& r = boot.results[i];
        r.ran = true;
        r.out = Base64Decode(text.substr(b + begin.size(), s - b - begin.size()));
        // atoi stops at the line feed behind the number.
        r.status = std::atoi(text.c_str() + s + status.size());
    }
    return boot;
}
