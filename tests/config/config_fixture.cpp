/*
 * Runs one operation at a time in a forked child, so that an operation that calls exit ends the
 * child and not the test program. SetUp builds the simulated machine and a scratch directory, and
 * Run forks from that state. The child's exit status carries the result, and files in the scratch
 * root carry its output, flash contents and protocol faults. The parent copies flash contents and
 * faults into its own machine, so later runs and checks start from what the child left. TearDown
 * fails a test whose machine has gathered protocol faults.
 */
#include "tests/config/config_fixture.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "machine/bench/bench_machine.h"
#include "platform/a20_gate.h"
#include "platform/adapters.h"
#include "platform/phys_window.h"
#include "sim/pc.h"

namespace {

// An exit status has eight bits: 0x81 reads as returned with result 1, 0x01 as ended by the
// operation with status 1. The two stay apart only while operations exit with statuses below 0x80.
constexpr int RETURNED = 0x80;  // child's exit status when the operation returned: RETURNED | result

// What the child leaves for the parent when it exits, whichever way.
sim::Machine* g_childMachine = nullptr;
std::string g_childBase;

// An atexit handler takes no arguments, hence the two globals. The contents are written back to
// back without lengths, so Run can split them only by walking the adapters in the same order with
// the same sizes.
void SaveChildState() {
    std::ofstream flash(g_childBase + "/flash.bin", std::ios::binary);
    for (sim::Adapter* a : g_childMachine->adapters)
        flash.write(reinterpret_cast<const char*>(a->flash.contents.data()), std::streamsize(a->flash.contents.size()));
    std::ofstream faults(g_childBase + "/faults.txt");
    for (const std::string& f : g_childMachine->protocolFaults) faults << f << "\n";
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void ConfigTest::SetUp() {
    char templ[] = "/tmp/tvn_config.XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    base_ = templ;
    std::filesystem::create_directory(base_ + "/work");
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(base_ + "/work");

    sim::AddStandardPcDevices(machine);
    sim::AddAdapter(machine, {.kind = sim::ControllerKind::Io, .vendorId = 0x1E5A, .deviceId = 0x4100,
                              .chip = sim::ChipType::AT25F2048, .bus = 1, .devFunc = 0x08, .bar = 0xE001});
    sim::AddAdapter(machine, {.kind = sim::ControllerKind::Io, .vendorId = 0x9005, .deviceId = 0x0450,
                              .chip = sim::ChipType::Winbond, .bus = 2, .devFunc = 0x00, .bar = 0xE101});
    sim::AddAdapter(machine, {.kind = sim::ControllerKind::Mmio, .vendorId = 0x1E5A, .deviceId = 0x4120,
                              .chip = sim::ChipType::PM25LD020C, .bus = 3, .devFunc = 0x00, .bar = 0xFE100000});
    machine.clock = sim::Clock{.fixed = true, .year = 2011, .month = 5, .day = 17, .dayOfWeek = 2,
                               .hour = 14, .minute = 30, .second = 45, .hundredths = 12};
    BenchAttach(&machine);
    // These globals outlive a single test, so they are reset before the scan.
    std::memset(g_Adapters, 0, sizeof g_Adapters);
    g_AdapterCount = 0;
    g_CurAdapterIndex = 0;
    g_CurAdapter = &g_Adapters[0];
    PrepareGdt();
    EnableA20();
    ASSERT_EQ(ScanAdapters(), 3);
    Select(0);
}

void ConfigTest::TearDown() {
    // The message is evaluated only when the expectation fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(machine.protocolFaults.empty()) << machine.protocolFaults.front();
    BenchAttach(nullptr);
    std::filesystem::current_path(oldCwd_);
    std::filesystem::remove_all(base_);
}

void ConfigTest::Select(uint8_t number) {
    ASSERT_TRUE(SelectAdapter(number));
    ASSERT_NE(g_CurAdapter->ops.SPI_Identify(), 0);
    selected_ = number;
}

Outcome ConfigTest::Run(const std::function<uint8_t()>& op, const std::string& input) {
    { std::ofstream(base_ + "/stdin", std::ios::binary) << input; }
    // Text still buffered at the fork would be copied into the child and could end up in its
    // captured output.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen((base_ + "/stdin").c_str(), "r", stdin)) _exit(99);
        const int fd = open((base_ + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        close(fd);
        g_childMachine = &machine;
        g_childBase = base_;
        // Registered before op runs, so that it comes after any handler op registers: handlers run
        // in reverse order.
        std::atexit(SaveChildState);
        const uint8_t result = op();
        // Unlike _exit, exit runs SaveChildState and flushes stdout. Only the lowest bit of the
        // result survives.
        std::exit(RETURNED | (result & 1));
    }
    Outcome o;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    EXPECT_TRUE(WIFEXITED(wstatus)) << "the child did not exit: " << wstatus;
    const int code = WEXITSTATUS(wstatus);
    if (code & RETURNED) {
        o.result = code & 1;
    } else {
        o.ended = true;
        o.status = code;
    }
    o.out = Slurp(base_ + "/stdout");

    const std::string flash = Slurp(base_ + "/flash.bin");
    size_t at = 0;
    for (sim::Adapter* a : machine.adapters) {
        // EXPECT_GE records a failure but does not stop, so the next line repeats the check to
        // keep memcpy inside the string.
        EXPECT_GE(flash.size(), at + a->flash.contents.size()) << "the child left no flash";
        if (flash.size() < at + a->flash.contents.size()) break;
        std::memcpy(a->flash.contents.data(), flash.data() + at, a->flash.contents.size());
        at += a->flash.contents.size();
    }
    std::istringstream faults(Slurp(base_ + "/faults.txt"));
    for (std::string line; std::getline(faults, line);) machine.protocolFaults.push_back(line);
    // Removed so that a later child which leaves no files is not credited with these.
    std::filesystem::remove(base_ + "/flash.bin");
    std::filesystem::remove(base_ + "/faults.txt");
    return o;
}

void ConfigTest::WriteFile(const std::string& name, const Bytes& bytes) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void ConfigTest::WriteFile(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }

bool ConfigTest::Exists(const std::string& name) { return std::filesystem::exists(name); }

Bytes ConfigTest::ReadFile(const std::string& name) {
    const std::string s = Slurp(name);
    return Bytes(s.begin(), s.end());
}

std::string ConfigTest::ReadText(const std::string& name) { return Slurp(name); }

Bytes DefaultBlock(uint16_t deviceId) {
    Bytes b(256, 0xFF);
    const uint8_t header[] = {'T', 'V', 'N', 'S', 0x00, 0x01, 0x00, 0x00, '1', '0', '0', ' ', 0x00, 0x04};
    std::copy(std::begin(header), std::end(header), b.begin());
    const uint8_t flag[] = {0xA1, 0x08, 0x00, 0x00};
    std::copy(std::begin(flag), std::end(flag), b.begin() + 0x10);
    b[0x18] = 0x08;
    b[0x19] = 0x00;
    // Six bytes are the five letters and the terminating zero; the 29 below include theirs too.
    std::memcpy(b.data() + 0xB0, "Tavon", 6);
    std::memcpy(b.data() + 0xB9, "Tavon Technology Corporation", 29);
    char device[16];
    // %X does not pad, so 0x0450 gives "TVN-450". Copying n + 1 bytes takes the terminating zero
    // along.
    const int n = std::snprintf(device, sizeof device, "TVN-%X", deviceId);
    std::memcpy(b.data() + 0xD6, device, size_t(n) + 1);
    FixChecksum(b);
    return b;
}

unsigned Sum(const Bytes& bytes) {
    unsigned sum = 0;
    for (uint8_t v : bytes) sum += v;
    return sum & 0xFF;
}

// The old checksum must not count, so it is cleared first. A sum of 0x30 gives 0xD0; a sum of 0
// gives 0x100, which the cast cuts to 0.
void FixChecksum(Bytes& block) {
    block[0xFF] = 0;
    block[0xFF] = uint8_t(0x100 - Sum(block));
}

std::string Hex(const Bytes& bytes) {
    std::string s;
    char h[4];
    for (uint8_t v : bytes) {
        std::snprintf(h, sizeof h, "%02X ", v);
        s += h;
    }
    return s;
}

sim::FlashFaults AlwaysBusy() {
    sim::FlashFaults f;
    f.alwaysBusy = true;
    return f;
}

sim::FlashFaults GoStuckFor(uint8_t opcode) {
    sim::FlashFaults f;
    f.goStuckOpcode = opcode;
    return f;
}

sim::FlashFaults ProgramDeadAt(uint32_t address) {
    sim::FlashFaults f;
    f.programDeadAt = address;
    return f;
}
