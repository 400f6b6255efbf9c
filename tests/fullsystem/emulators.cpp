#include "tests/fullsystem/emulators.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/e2e/run_program.h"
#include "tools/bootpc/boot_table.h"
#include "tests/test_files.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> ReportLines(const std::string& text) {
    std::map<std::string, std::string> report;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t blank = line.find(' ');
        report[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    return report;
}

// The console between the loader's first mark pair and its "done" report:
// program output and report in turns.
Boot SplitConsole(const std::string& console) {
    Boot boot;
    std::vector<std::string> parts;
    size_t at = console.find(BOOT_REPORT_MARK);
    while (at != std::string::npos) {
        const size_t next = console.find(BOOT_REPORT_MARK, at + 1);
        parts.push_back(console.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next;
    }
    if (parts.empty() || parts[0] != "bootpc\n") return boot;
    for (size_t i = 1; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1] == "done\n") {
            boot.finished = true;
            break;
        }
        boot.runs.push_back({parts[i], ReportLines(parts[i + 1])});
    }
    return boot;
}

// QEMU blocks SIGALRM, so RunProgram's own limit would not end it: timeout(1)
// sends SIGTERM, then SIGKILL, and RunProgram's limit stays behind as a last resort.
ProgramRun RunLimited(std::vector<std::string> argv, const fs::path& dir, unsigned timeoutSeconds) {
    argv.insert(argv.begin(), {"/usr/bin/timeout", "-k", "5", std::to_string(timeoutSeconds)});
    return RunProgram(argv, dir, "", timeoutSeconds + 30);
}

// isa-debug-exit ends QEMU; the debug console goes to a file of its own.
ProgramRun RunQemu(const fs::path& disk, const fs::path& dir, unsigned timeoutSeconds) {
    return RunLimited({"/usr/bin/qemu-system-i386", "-cpu", "486", "-m", "32", "-nodefaults", "-vga", "std",
                       "-display", "none", "-no-reboot", "-drive", "file=" + disk.string() + ",format=raw,if=ide",
                       "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04", "-debugcon", "file:console.bin",
                       "-serial", "none", "-monitor", "none"},
                      dir, timeoutSeconds);
}

// Debian's Bochs has its debugger built in: the command file starts the machine.
// Port E9h goes to standard output; the shutdown port ends Bochs with a panic.
ProgramRun RunBochs(const fs::path& disk, const fs::path& dir, unsigned timeoutSeconds) {
    std::ofstream(dir / "bochsrc") << "megs: 32\n"
                                      "romimage: file=/usr/share/bochs/BIOS-bochs-latest\n"
                                      "vgaromimage: file=/usr/share/vgabios/vgabios.bin\n"
                                      "ata0: enabled=1, ioaddr1=0x1f0, ioaddr2=0x3f0, irq=14\n"
                                      "ata0-master: type=disk, path=\""
                                   << disk.string()
                                   << "\", mode=flat\n"
                                      "boot: disk\n"
                                      "display_library: rfb, options=\"timeout=0\"\n"
                                      "port_e9_hack: enabled=1\n"
                                      "cpu: reset_on_triple_fault=0\n"
                                      "clock: sync=none, time0=local\n"
                                      "speaker: enabled=0\n"
                                      "sound: waveoutdrv=dummy, waveindrv=dummy, midioutdrv=dummy\n"
                                      "log: bochs.log\n"
                                      "panic: action=fatal\nerror: action=report\ninfo: action=ignore\n";
    std::ofstream(dir / "debugger.rc") << "continue\nquit\n";
    return RunLimited({"/usr/bin/bochs", "-q", "-f", "bochsrc", "-rc", "debugger.rc"}, dir, timeoutSeconds);
}

}  // namespace

const char* EmulatorProgram(Emulator emulator) {
    return emulator == Emulator::Qemu ? "/usr/bin/qemu-system-i386" : "/usr/bin/bochs";
}

Boot BootDisk(Emulator emulator, const fs::path& disk, const fs::path& dir, unsigned timeoutSeconds) {
    const ProgramRun run =
        emulator == Emulator::Qemu ? RunQemu(disk, dir, timeoutSeconds) : RunBochs(disk, dir, timeoutSeconds);
    const std::string console = emulator == Emulator::Qemu ? ReadText(dir / "console.bin") : run.out;
    Boot boot = SplitConsole(console);
    // isa-debug-exit turns the loader's code 0 into QEMU's exit status 1; Bochs names its port.
    const std::string bochsLog = emulator == Emulator::Bochs ? ReadText(dir / "bochs.log") : "";
    boot.poweredOff = emulator == Emulator::Qemu ? run.status == 1
                                                 : bochsLog.find("Shutdown port: shutdown requested") != std::string::npos;
    boot.log = "exit status " + std::to_string(run.status) + "\nconsole:\n" + console + "\nstandard error:\n" +
               run.err.substr(run.err.size() > 4000 ? run.err.size() - 4000 : 0);
    return boot;
}
