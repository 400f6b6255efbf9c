#include "tools/bootpc/run.h"

#include "tools/bootpc/a20.h"
#include "tools/bootpc/bios.h"
#include "tools/bootpc/console.h"
#include "tools/bootpc/int_regs.h"
#include "tools/bootpc/window_memory.h"

RunState g_Run;

// The loader's own sectors from the linker script: also the number of the boot table's sector.
extern "C" char __loader_sectors[];

namespace {

const uint8_t STATUS_UNSUPPORTED = 3;
const uint16_t BIOS_DATA_SEGMENT = 0x40;
const uint16_t TIMER_TICKS_OFFSET = 0x6C;

struct Boot {
    uint8_t drive;
    uint8_t pciBiosPresent;  // the firmware's own PCI BIOS, asked before the loader takes it over
    BootTable table;
    uint16_t runIndex;
    uint8_t a20AtStart;
    uint32_t ticksAtStart;
};
Boot g_Boot;
uint8_t g_Sector[BOOT_SECTOR_BYTES];

uint32_t TableSector() { return uint32_t(reinterpret_cast<uintptr_t>(__loader_sectors)); }

[[noreturn]] void Fail(const char* why) {
    ConsoleByte(BOOT_REPORT_MARK);
    ReportText("error", why);
    ConsoleByte(BOOT_REPORT_MARK);
    PowerOff(0x7F);
}

void ReadSectorHere(uint32_t sector) {
    if (!ReadSector(g_Boot.drive, sector, 0, LoaderOffset(g_Sector))) Fail("disk read failed");
}

bool SameBytes(const char* a, const char* b, int count) {
    for (int i = 0; i < count; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

void SetVector(uint8_t number, void (*handler)(void)) {
    SetFarDword(0, uint16_t(number * 4), uint32_t(LoaderOffset(reinterpret_cast<const void*>(handler))));
}

uint32_t WindowBase() { return g_Run.run.adapter.bar & 0xFFFF0000u; }

// The program segment prefix as DOS builds it for a .COM: INT 20h at 0, the
// segment after the program's memory at 2, the command tail at 80h.
void BuildPsp() {
    uint8_t psp[256] = {};
    psp[0] = 0xCD;
    psp[1] = 0x20;
    const uint16_t memoryEnd = uint16_t(ConventionalKib() * 64);
    psp[2] = uint8_t(memoryEnd);
    psp[3] = uint8_t(memoryEnd >> 8);
    for (int i = 0; i < 128; ++i) psp[0x80 + i] = g_Run.run.commandTail[i];
    FarCopy(PROGRAM_SEGMENT, 0, 0, LoaderOffset(psp), sizeof psp);
}

void LoadProgram() {
    const uint32_t first = TableSector() + 1 + g_Boot.table.runCount;
    const uint32_t sectors = (g_Boot.table.programBytes + BOOT_SECTOR_BYTES - 1) / BOOT_SECTOR_BYTES;
    for (uint32_t i = 0; i < sectors; ++i)
        if (!ReadSector(g_Boot.drive, first + i, PROGRAM_SEGMENT, uint16_t(0x100 + i * BOOT_SECTOR_BYTES)))
            Fail("disk read failed");
}

// The machine as a PC starts DOS: A20 off, the adapter's memory in its known
// pattern, the program fresh from the disk.
[[noreturn]] void StartRun(uint16_t index) {
    g_Boot.runIndex = index;
    ReadSectorHere(TableSector() + 1 + index);
    g_Run = RunState{};
    g_Run.run = *reinterpret_cast<const BootRun*>(g_Sector);
    if (g_Run.run.stdinBytes > BOOT_MAX_STDIN_BYTES) Fail("bad run record");
    LoadProgram();
    BuildPsp();
    A20OnForLoader();
    if (g_Run.run.adapter.vendorId && !FillWindowPattern(WindowBase())) Fail("memory move failed");
    A20OffForRun();
    g_Boot.a20AtStart = A20Enabled();
    g_Boot.ticksAtStart = FarDword(BIOS_DATA_SEGMENT, TIMER_TICKS_OFFSET);
    LaunchProgram();
}

void ReportWindow() {
    WindowChanges changes;
    A20OnForLoader();
    FindWindowChanges(WindowBase(), &changes);
    if (!changes.readable) Fail("memory move failed");
    ReportHex("window-control", changes.control);
    ReportHex("window-address", changes.address);
    ReportDecimal("window-other-bytes-changed", changes.otherChanged);
    ReportDecimal("alias-bytes-changed", changes.aliasChanged);
}

// unsupportedFunction: the DOS function that stopped the run, or -1.
[[noreturn]] void FinishRun(uint8_t status, int unsupportedFunction) {
    // The line's state first: the loader's own memory moves change it.
    const uint8_t a20AtExit = A20Enabled();
    const uint8_t kbcA20AtExit = KbcA20Bit();
    const uint32_t ticks = FarDword(BIOS_DATA_SEGMENT, TIMER_TICKS_OFFSET) - g_Boot.ticksAtStart;
    ConsoleByte(BOOT_REPORT_MARK);
    ReportDecimal("run", g_Boot.runIndex);
    ReportDecimal("status", status);
    if (unsupportedFunction >= 0) {
        ConsoleText("unsupported INT 21h AH=");
        ConsoleHex(uint32_t(unsupportedFunction), 2);
        ConsoleText("h\n");
    }
    ReportText("pci-bios", g_Boot.pciBiosPresent ? "present" : "absent");
    ReportOnOff("a20-start", g_Boot.a20AtStart);
    if (g_Run.outputSeen) {
        ReportOnOff("a20-last-output", g_Run.a20AtOutput);
        ReportOnOff("kbc-a20-last-output", g_Run.kbcA20AtOutput);
    }
    ReportOnOff("a20-exit", a20AtExit);
    ReportOnOff("kbc-a20-exit", kbcA20AtExit);
    ReportDecimal("timer-ticks", ticks);
    if (g_Run.run.adapter.vendorId) ReportWindow();
    ConsoleByte(BOOT_REPORT_MARK);
    if (g_Boot.runIndex + 1 < g_Boot.table.runCount) StartRun(uint16_t(g_Boot.runIndex + 1));
    ConsoleByte(BOOT_REPORT_MARK);
    ConsoleText("done\n");
    ConsoleByte(BOOT_REPORT_MARK);
    PowerOff(0);
}

}  // namespace

void LoaderMain(uint32_t bootDrive) {
    // The start of the loader's console: what an emulator printed before is not the program's.
    ConsoleByte(BOOT_REPORT_MARK);
    ConsoleText("bootpc\n");
    ConsoleByte(BOOT_REPORT_MARK);
    g_Boot.drive = uint8_t(bootDrive);
    ReadSectorHere(TableSector());
    g_Boot.table = *reinterpret_cast<const BootTable*>(g_Sector);
    if (!SameBytes(g_Boot.table.magic, BOOT_TABLE_MAGIC, sizeof BOOT_TABLE_MAGIC) || g_Boot.table.runCount == 0 ||
        g_Boot.table.programBytes == 0 || g_Boot.table.programBytes > BOOT_MAX_PROGRAM_BYTES)
        Fail("no boot table");
    g_Boot.pciBiosPresent = FirmwarePciBiosPresent();
    asm volatile("cli");
    g_FirmwareInt1A = FarDword(0, 0x1A * 4);
    SetVector(0x1A, Int1AEntry);
    SetVector(0x21, Int21Entry);
    asm volatile("sti");
    StartRun(0);
}

void NoteConsoleOutput(void) {
    g_Run.outputSeen = 1;
    g_Run.a20AtOutput = A20Enabled();
    g_Run.kbcA20AtOutput = KbcA20Bit();
}

void EndRun(uint8_t status) { FinishRun(status, -1); }

void StopRunUnsupported(uint8_t function) { FinishRun(STATUS_UNSUPPORTED, function); }
