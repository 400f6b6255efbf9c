// The end-to-end cases on TVNPROG.EFI under QEMU with OVMF, one boot per
// machine, against the same expectations as the host program's:
// - bare: the cases that name the "uefi" target, on QEMU's own PCI
//   functions (none of them a supported adapter);
// - simulated: the flash, image and configuration cases, each on its bench
//   as TVNSIM.EFI simulates it behind the firmware's root bridge, with the
//   host's checks of the files, the final flash images and the protocol
//   faults.
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "tests/e2e/case_checks.h"
#include "tests/e2e/e2e_case.h"
#include "tests/e2e/run_program.h"
#include "tests/e2e/sim_machine_file.h"
#include "tests/e2e/uefi_boot.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() { return FromEnvironment("TVN_BUILD_DIR", TVN_E2E_BUILD_DIR); }

const CaseTable& Table() {
    static const CaseTable table =
        LoadCaseTable(FromEnvironment("TVN_SOURCE_DIR", TVN_E2E_SOURCE_DIR) / "tests/e2e/cases");
    return table;
}

bool Names(const E2eCase& c, Target target) {
    return std::find(c.targets.begin(), c.targets.end(), target) != c.targets.end();
}

// Why the simulated machine cannot run a case as the host does; empty when it can.
std::string NotOnTheSimulatedMachine(const E2eCase& c) {
    if (!Names(c, Target::Host)) return "not a host case";
    if (c.readFault || !c.closeFault.empty() || c.fileSizeLimit) return "a failing or full disk";
    for (const SetupStep& step : c.setup)
        if (step.fifo || step.sparseSize) return "a FIFO or a file of gigabytes, which FAT cannot hold";
    for (const std::string& word : c.words)
        if (word.empty() || word.find_first_of(" \t\"^%#<>|") != std::string::npos || word.starts_with("-?"))
            return "a word the shell does not pass";
    for (const Check& check : c.checks)
        if (check.file == "tvnlog.log" && check.content) return "the log record holds the firmware's clock";
    return "";
}

// Runs the cases in one boot and compares each with its expectations.
void RunAndCompare(const std::vector<UefiCase>& cases, UefiMachine machine, const std::string& label,
                   const std::function<void(const UefiCaseRun&)>& more = nullptr) {
    const fs::path work = fs::temp_directory_path() / ("tvn-e2e-uefi-" + label + "-" + std::to_string(getpid()));
    fs::remove_all(work);
    const UefiBoot boot = BootUefiCases(cases, BuildDir(), work, machine);
    if (!boot.missing.empty()) GTEST_SKIP() << "not found: " << boot.missing;
    ASSERT_EQ(boot.error, "") << "the boot's files are kept in " << work;
    for (size_t i = 0; i < cases.size(); ++i) {
        const E2eCase& c = *cases[i].c;
        SCOPED_TRACE("case \"" + c.area + "/" + c.name + "\" in " + boot.runs[i].folder.string());
        const UefiCaseRun& run = boot.runs[i];
        ASSERT_TRUE(run.ran) << "the shell recorded no status";
        EXPECT_EQ(CrLfToLf(run.out), c.expectedOut);
        EXPECT_EQ(run.status, c.expectedStatus);
        if (machine == UefiMachine::Bare) continue;
        CheckProtocolFaults(c, run.folder);
        for (const Check& check : c.checks) RunCheck(check, run.folder);
        if (more) more(run);
        if (run.report.busyStatusReads)
            std::printf("%s: %u status reads while the part was busy in real time\n", c.name.c_str(),
                        unsigned(run.report.busyStatusReads));
    }
    if (!testing::Test::HasFailure())
        fs::remove_all(work);
    else
        ADD_FAILURE() << "the boot's files are kept in " << work;
}

TEST(E2eUefi, CasesOfTheUefiTargetInOneBootOfQemuWithOvmf) {
    std::vector<UefiCase> cases;
    for (const E2eCase& c : Table().cases)
        if (Names(c, Target::Uefi)) cases.push_back({&c});
    ASSERT_FALSE(cases.empty()) << "no case names the uefi target";
    RunAndCompare(cases, UefiMachine::Bare, "bare");
}

// The host's run of C with no input as what is expected: its output,
// status and final flash images (kept as files host0.bin, host1.bin beside
// the case).
E2eCase OnTheHost(E2eCase c, const fs::path& work) {
    c.input.clear();
    c.checks.clear();
    c.protocolFaultsExpected = false;
    const fs::path host = work / "host";
    fs::remove_all(host);
    fs::create_directories(host);
    RunSetup(c, host, BuildDir());
    std::vector<std::string> argv = {(BuildDir() / "tvnprog").string()};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    const ProgramRun run = RunProgram(argv, host, "");
    c.expectedOut = run.out;
    c.expectedStatus = run.status;
    for (size_t i = 0; fs::exists(host / "tvnbench" / ("adapter" + std::to_string(i) + ".bin")); ++i) {
        const std::string name = "host" + std::to_string(i) + ".bin";
        c.setup.push_back(SetupStep{{}, name, ReadBytes(host / "tvnbench" / ("adapter" + std::to_string(i) + ".bin"))});
        Check check;
        check.flash = i;
        check.equalsFile = name;
        check.label = "the flash as the host left it";
        c.checks.push_back(check);
    }
    fs::remove_all(host);
    return c;
}

// The first case of the table with these words, at the end of input on the host.
E2eCase AtEndOfInputOnTheHost(const std::vector<std::string>& words, const fs::path& work) {
    E2eCase c;
    for (const E2eCase& t : Table().cases)
        if (t.words == words && c.name.empty()) c = t;
    EXPECT_FALSE(c.name.empty()) << "no case with these words";
    c.name += ", at the end of input";
    return OnTheHost(c, work);
}

// The default bench's machine with adapter 0's part busy for this long after an erase.
SimMachine WithALongErase(const fs::path& work, uint32_t microseconds) {
    const fs::path dir = work / "long_erase";
    fs::create_directories(dir);
    RunProgram({(BuildDir() / "tvnbench").string(), "init"}, dir, "");
    SimMachine machine = SimMachineOfBench(dir / "tvnbench").machine;
    machine.adapters[0].eraseMicroseconds = microseconds;
    fs::remove_all(dir);
    return machine;
}

TEST(E2eUefi, FlashImageAndConfigurationCasesOnSimulatedAdaptersInOneBoot) {
    std::vector<UefiCase> cases;
    // Input that ends at once: the shell's NUL device in both modes, and a
    // file that holds only its byte order mark (the shell refuses to
    // redirect from an empty file).
    static std::vector<E2eCase> hostRuns;
    hostRuns.clear();
    hostRuns.reserve(10);  // the cases below point into it
    const fs::path scratch = fs::temp_directory_path() / ("tvn-e2e-uefi-host-" + std::to_string(getpid()));
    for (const char* words : {"/m", "/mv"}) hostRuns.push_back(AtEndOfInputOnTheHost({words}, scratch));
    for (const E2eCase& c : hostRuns)
        for (const char* redirection : {"< NUL", "<a NUL", "< sim\\bom.txt"})
            cases.push_back({&c, nullptr, redirection});
    // A sector erase of 1.5 s succeeds. Under QEMU without KVM the poll's
    // 500,000 status reads last about that long (2.5-4 us each), so the
    // erase that shows the time floor at work is one of 5.5 s, beyond what
    // the reads last and within the 6 s floor that follows them: without the
    // floor the poll gives up as on a part that stays busy (the host's run
    // with that fault). The driver's machine stands in for the bench on these.
    static SimMachine erase1500ms, erase5500ms;
    erase1500ms = WithALongErase(scratch, 1500000);
    erase5500ms = WithALongErase(scratch, 5500000);
    E2eCase reset;
    reset.area = "flash";
    reset.words = {"/x"};
    reset.name = "x with a sector erase of 1.5 s";
    hostRuns.push_back(OnTheHost(reset, scratch));
    cases.push_back({&hostRuns.back(), &erase1500ms});
    reset.name = "x with a sector erase of 5.5 s";
    hostRuns.push_back(OnTheHost(reset, scratch));
    cases.push_back({&hostRuns.back(), &erase5500ms});
    E2eCase stuck = reset;
    stuck.name = "x with a sector erase of 5.5 s, the poll's time floor taken out";
    stuck.setup = {SetupStep{{"fault", "0", "busy-after-opcode", "52"}}};
    hostRuns.push_back(OnTheHost(stuck, scratch));
    cases.push_back({&hostRuns.back(), &erase5500ms, "", "TVNNOFLR.EFI"});
    // A status read of 4 bytes does its job, but the driver counts it as a
    // break of the protocol, as the simulator does.
    reset.name = "x with status reads of 4 bytes";
    hostRuns.push_back(OnTheHost(reset, scratch));
    hostRuns.back().protocolFaultsExpected = true;
    cases.push_back({&hostRuns.back(), nullptr, "", "TVNSHAPE.EFI"});
    // The shell's NUL device takes the flash as DOS's does (the host writes a file of that name).
    E2eCase readIntoNul;
    readIntoNul.area = "image";
    readIntoNul.name = "r into the NUL device";
    readIntoNul.words = {"/r", "NUL"};
    hostRuns.push_back(OnTheHost(readIntoNul, scratch));
    cases.push_back({&hostRuns.back()});
    std::string left;
    for (const E2eCase& c : Table().cases) {
        if (c.area != "flash" && c.area != "image" && c.area != "config") continue;
        if (const std::string why = NotOnTheSimulatedMachine(c); !why.empty())
            left += "\n  " + c.area + "/" + c.name + ": " + why;
        else
            cases.push_back({&c});
    }
    ASSERT_GT(cases.size(), 40u) << "the areas' cases are gone";
    fs::remove_all(scratch);
    RecordProperty("left_out", left);
    std::printf("cases left out of the simulated machine:%s\n", left.c_str());
    RunAndCompare(cases, UefiMachine::Simulated, "simulated");
}

}  // namespace

namespace {

// The root-bridge table: machines of several root bridges, segments and
// bus ranges that TVNSIM.EFI adds to the firmware's, each with an I/O-kind
// and a memory-kind adapter; `/c N /t` identifies the part of adapter N,
// which needs its configuration reads, ports and memory on its own bridge.
struct BridgeRow {
    const char* name;
    SimMachine machine;
    std::vector<std::string> words;
    std::string expected;  // the output after the banner
};

SimAdapter Adapter(SimKind kind, uint32_t bridge, uint32_t bus, uint32_t devFunc, uint32_t bar) {
    SimAdapter a{};
    a.kind = kind;
    a.vendorId = 0x1E5A;
    a.deviceId = kind == SIM_IO ? 0x4100 : kind == SIM_MEMORY ? 0x4120 : 0x0001;
    a.chip = kind == SIM_IO ? SIM_AT25F2048 : SIM_PM25LD020C;
    a.bridge = bridge;
    a.bus = bus;
    a.devFunc = devFunc;
    a.bar = bar;
    a.faults = SimFaults{0, SIM_NONE, 0, SIM_NONE, 0, SIM_NONE, 0, 0, SIM_NONE, SIM_NONE, SIM_NONE};
    return a;
}

// Function 0 of a device whose header says it has more functions.
SimAdapter MultiFunction(SimAdapter a) {
    a.multiFunction = 1;
    return a;
}

SimMachine Machine(std::vector<SimBridge> bridges, std::vector<SimAdapter> adapters, bool ownApertures = true) {
    SimMachine m{};
    m.magic = SIM_MACHINE_MAGIC;
    m.ownApertures = ownApertures;
    for (const SimBridge& b : bridges) m.bridges[m.bridgeCount++] = b;
    for (const SimAdapter& a : adapters) m.adapters[m.adapterCount++] = a;
    return m;
}

// COUNT bridges of segment 0 after the firmware's, eight buses each from 0x10.
std::vector<SimBridge> Bridges(unsigned count) {
    std::vector<SimBridge> bridges;
    for (unsigned i = 0; i < count; ++i) bridges.push_back({0, 0x10 + 8 * i, 0x17 + 8 * i});
    return bridges;
}

std::string Listed(const std::vector<std::string>& lines, int current, const char* part) {
    std::string text = "Adapter Information\n";
    for (size_t i = 0; i < lines.size(); ++i)
        text += "  Adapter#0" + std::to_string(i) + "\n    VendorID/DeviceID/Bus/DevFunc: " + lines[i] + "\n";
    return text + "\nCurrent: Adapter#0" + std::to_string(current) + "  [" + part + "]\n";
}

const std::string IO_AT_01 = "1E5A/4100/01/00  I/O Address: E000";

std::vector<BridgeRow> BridgeRows() {
    const SimAdapter io = Adapter(SIM_IO, 0, 1, 0, 0xE001);
    return {
        {"one root bridge", Machine({}, {io, Adapter(SIM_MEMORY, 0, 2, 0, 0xFE900000)}), {"/c", "1", "/t"},
         Listed({IO_AT_01, "1E5A/4120/02/00  I/O Address: FE900000"}, 1, "PM25LD020C")},
        {"two root bridges with their own apertures", Machine(Bridges(1), {io, Adapter(SIM_MEMORY, 1, 0x11, 0, 0xFE900000)}),
         {"/c", "1", "/t"}, Listed({IO_AT_01, "1E5A/4120/11/00  I/O Address: FE900000"}, 1, "PM25LD020C")},
        {"sixteen root bridges", Machine(Bridges(15), {io, Adapter(SIM_MEMORY, 15, 0x81, 0, 0xFE900000)}),
         {"/c", "1", "/t"}, Listed({IO_AT_01, "1E5A/4120/81/00  I/O Address: FE900000"}, 1, "PM25LD020C")},
        {"seventeen root bridges", Machine(Bridges(16), {io, Adapter(SIM_MEMORY, 16, 0x89, 0, 0xFE900000)}),
         {"/c", "1", "/t"}, Listed({IO_AT_01, "1E5A/4120/89/00  I/O Address: FE900000"}, 1, "PM25LD020C")},
        {"an adapter on bus 0 of the first of seventeen bridges",
         Machine(Bridges(16), {Adapter(SIM_IO, 0, 0, 0x80, 0xE001)}), {"/t"},
         Listed({"1E5A/4100/00/80  I/O Address: E000"}, 0, "AT25F2048")},
        {"segment 1 with the bus numbers of segment 0",
         Machine({{1, 0, 0xFF}}, {io, Adapter(SIM_MEMORY, 1, 1, 0, 0xFE900000), Adapter(SIM_IO, 1, 1, 8, 0xD001)}),
         {"/c", "2", "/t"},
         Listed({IO_AT_01, "1E5A/4100/01/08  I/O Address: D000", "1E5A/4120/01/00  I/O Address: FE900000"}, 2,
                "PM25LD020C")},
        {"the I/O-kind adapter on segment 1",
         Machine({{1, 0, 0xFF}}, {io, Adapter(SIM_MEMORY, 1, 1, 0, 0xFE900000), Adapter(SIM_IO, 1, 1, 8, 0xD001)}),
         {"/c", "1", "/t"},
         Listed({IO_AT_01, "1E5A/4100/01/08  I/O Address: D000", "1E5A/4120/01/00  I/O Address: FE900000"}, 1,
                "AT25F2048")},
        {"two bridges reporting the same buses",
         Machine({{0, 0x40, 0x4F}, {0, 0x40, 0x4F}},
                 {Adapter(SIM_IO, 1, 0x41, 8, 0xE001), Adapter(SIM_MEMORY, 2, 0x41, 0, 0xFE900000)}),
         {"/c", "1", "/t"},
         Listed({"1E5A/4100/41/08  I/O Address: E000", "1E5A/4120/41/00  I/O Address: FE900000"}, 1, "PM25LD020C")},
        {"multi-function devices",
         Machine(Bridges(1), {MultiFunction(Adapter(SIM_PLAIN, 1, 0x10, 0x18, 0)), Adapter(SIM_IO, 1, 0x10, 0x1A, 0xE001),
                              Adapter(SIM_MEMORY, 1, 0x10, 0x1D, 0xFE900000)}),
         {"/c", "1", "/t"},
         Listed({"1E5A/4100/10/1A  I/O Address: E000", "1E5A/4120/10/1D  I/O Address: FE900000"}, 1, "PM25LD020C")},
    };
}

TEST(E2eUefi, RootBridgeTableInOneBoot) {
    std::vector<BridgeRow> rows = BridgeRows();
    std::string banner;  // the first four lines of the host's output
    for (const E2eCase& c : Table().cases) {
        if (!banner.empty() || !c.expectedOut.starts_with("=====")) continue;
        size_t end = 0;
        for (int line = 0; line < 4; ++line) end = c.expectedOut.find('\n', end) + 1;
        banner = c.expectedOut.substr(0, end);
    }
    ASSERT_FALSE(banner.empty());
    static std::vector<E2eCase> cases;
    cases.clear();
    for (const BridgeRow& row : rows) {
        E2eCase c;
        c.area = "bridges";
        c.name = row.name;
        c.words = row.words;
        c.expectedOut = banner + row.expected;
        cases.push_back(c);
    }
    std::vector<UefiCase> runs;
    for (size_t i = 0; i < rows.size(); ++i) runs.push_back({&cases[i], &rows[i].machine});
    RunAndCompare(runs, UefiMachine::Simulated, "bridges", [](const UefiCaseRun& run) {
        EXPECT_EQ(run.report.refusedAccesses, 0u) << "accesses outside the bridges' apertures";
    });
}

}  // namespace
