// TVNPROG.COM on PCs that no one here wrote: QEMU with SeaBIOS and Bochs with
// its own BIOS, each booting tools/bootpc with one table of runs. Every run
// gives the bytes (CR LF read as LF) and exit status of the host build on a
// bench set up the same way, and the loader's report shows the A20 line off at
// start, on while the program works on an adapter and off again at exit through
// the 8042. The firmware's real PCI BIOS finds no adapter; the loader's own
// reports one memory-kind adapter whose registers are plain RAM above 1 MiB,
// which /t reaches through the program's protected-mode window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "flash/register_ops.h"
#include "flash/spi_flash.h"
#include "tests/e2e/run_program.h"
#include "tests/fullsystem/emulators.h"
#include "tests/fullsystem/scratch.h"
#include "tools/bootdisk/boot_disk.h"

namespace fs = std::filesystem;

namespace {

// Bus 02, device/function 00, registers at 17 MiB: bit 20 of the base is set,
// so a window access made with the A20 line off lands 1 MiB lower.
const BootAdapter MEMORY_ADAPTER = {0x1E5A, 0x4120, 0x02, 0x00, 0, 0x01100000};
const char* const HOST_MEMORY_ADAPTER = "memory:1E5A:4120:PM25LD020C:02:00:01100000";
const unsigned BOOT_TIMEOUT_SECONDS = 240;

struct BootCase {
    std::vector<std::string> words;
    bool memoryAdapter;      // the loader's PCI BIOS reports MEMORY_ADAPTER, else only the firmware answers
    bool a20AtLastOutput;    // the program's last text comes after it enabled the line
};

const std::vector<BootCase> CASES = {
    // help texts and parse errors: no hardware touched
    {{}, false, false},
    {{"/?"}, false, false},
    {{"/helpex"}, false, false},
    {{"-???"}, false, false},
    {{"fw.bin"}, false, false},
    {{"/C", "1"}, false, false},
    {{"/wm"}, false, false},
    // no operation: the line goes on and off again, with nothing printed meanwhile
    {{"/c", "1"}, false, false},
    {{"id", "1234", "5678"}, false, false},
    // the firmware's PCI BIOS: no supported adapter
    {{"/l"}, false, true},
    {{"/t"}, false, true},
    {{"/c", "2", "/w", "fw.bin"}, false, true},
    // the loader's memory-kind adapter
    {{"/l"}, true, true},
    {{"/c", "1", "/t"}, true, true},
    {{"/t"}, true, true},
};

std::string Joined(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    return line;
}

std::string WithLineFeeds(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    return text;
}

// A host bench directory prepared by tvnbench: the firmware's view (no PCI
// BIOS answers for the supported IDs) or the memory adapter with no part
// behind its controller.
fs::path HostBench(const fs::path& work, bool memoryAdapter) {
    const fs::path dir = work / (memoryAdapter ? "host-memory" : "host-firmware");
    fs::create_directories(dir);
    const std::string tvnbench = (BuildDir() / "tvnbench").string();
    const std::vector<std::vector<std::string>> setup =
        memoryAdapter ? std::vector<std::vector<std::string>>{{tvnbench, "init", "--adapter", HOST_MEMORY_ADAPTER},
                                                              {tvnbench, "fault", "0", "no-part"}}
                      : std::vector<std::vector<std::string>>{{tvnbench, "init"},
                                                              {tvnbench, "set", "--pci-bios", "absent"}};
    for (const auto& command : setup) {
        const ProgramRun run = RunProgram(command, dir, "");
        EXPECT_EQ(run.status, 0) << run.err;
    }
    return dir;
}

// The last identification probe's command word as the program leaves it in the
// control register: opcode in bits 15:8, 2 bytes, read, address phase, go bit.
uint32_t LastIdentifyCommandWord() {
    return uint32_t(g_ChipTable[CHIP_TABLE_ROWS - 1].cmds.RDID) << 8 | 2 << 4 | 0x04 | 0x02 | MM_CTRL_GO;
}

std::string Hex8(uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

void ExpectReport(const BootCase& c, const BootedRun& run) {
    const auto& report = run.report;
    auto value = [&](const std::string& name) {
        const auto found = report.find(name);
        return found == report.end() ? std::string("(none)") : found->second;
    };
    EXPECT_EQ(value("pci-bios"), "present");
    EXPECT_EQ(value("a20-start"), "off");
    EXPECT_EQ(value("a20-last-output"), c.a20AtLastOutput ? "on" : "off");
    EXPECT_EQ(value("kbc-a20-last-output"), c.a20AtLastOutput ? "on" : "off");
    EXPECT_EQ(value("a20-exit"), "off");
    EXPECT_EQ(value("kbc-a20-exit"), "off");
    if (!c.memoryAdapter) return;
    EXPECT_EQ(value("window-other-bytes-changed"), "0");
    EXPECT_EQ(value("alias-bytes-changed"), "0");
    if (c.words == std::vector<std::string>{"/t"}) {
        EXPECT_EQ(value("window-control"), Hex8(LastIdentifyCommandWord()));
        EXPECT_EQ(value("window-address"), "00000000");
        EXPECT_GT(std::atoi(value("timer-ticks").c_str()), 0) << "no timer interrupt during four million round trips";
    }
}

void RunTable(Emulator emulator) {
    if (!fs::exists(EmulatorProgram(emulator))) GTEST_SKIP() << EmulatorProgram(emulator) << " is not installed";
    const fs::path loader = BuildDir() / "bootpc.bin";
    const fs::path com = BuildDir() / "TVNPROG.COM";
    const fs::path host = BuildDir() / "tvnprog";
    for (const fs::path& file : {loader, com, host}) ASSERT_TRUE(fs::exists(file)) << file;
    const ScratchDir work;
    ASSERT_FALSE(work.path.empty());
    const fs::path hostBenches[2] = {HostBench(work.path, false), HostBench(work.path, true)};

    std::vector<DiskRun> runs;
    for (const BootCase& c : CASES)
        runs.push_back({c.words, c.memoryAdapter ? std::optional<BootAdapter>(MEMORY_ADAPTER) : std::nullopt, ""});
    const fs::path disk = work.path / "disk.img";
    WriteBootDisk(disk, loader, com, runs);
    const fs::path machineDir = work.path / "machine";
    fs::create_directories(machineDir);
    const Boot boot = BootDisk(emulator, disk, machineDir, BOOT_TIMEOUT_SECONDS);
    ASSERT_TRUE(boot.finished) << boot.log;
    EXPECT_TRUE(boot.poweredOff) << boot.log;
    ASSERT_EQ(boot.runs.size(), CASES.size()) << boot.log;

    for (size_t n = 0; n < CASES.size(); ++n) {
        const BootCase& c = CASES[n];
        SCOPED_TRACE("run " + std::to_string(n) + ": tvnprog " + Joined(c.words) +
                     (c.memoryAdapter ? " (memory-kind adapter)" : ""));
        std::vector<std::string> argv = {host.string()};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        const ProgramRun expected = RunProgram(argv, hostBenches[c.memoryAdapter], "");
        const BootedRun& run = boot.runs[n];
        EXPECT_NE(run.output.find("\r\n"), std::string::npos) << "standard output is a text stream";
        EXPECT_EQ(WithLineFeeds(run.output), expected.out);
        EXPECT_EQ(run.report.count("status") ? run.report.at("status") : "(none)", std::to_string(expected.status));
        ExpectReport(c, run);
    }
}

TEST(QemuTable, RunsMatchTheHostBuild) { RunTable(Emulator::Qemu); }

TEST(BochsTable, RunsMatchTheHostBuild) { RunTable(Emulator::Bochs); }

}  // namespace
