// build/tests/tvnprog-linux-bench: tvnprog-linux over the virtual bench in
// ./tvnbench, for the end-to-end table. The Linux layer runs as it is (the
// sysfs walk, the resource files and their mappings, the refusals) over a fake
// sysfs tree that lists the bench's PCI functions; only its lowest primitives
// (the volatile load and store, the port transfer, the local time, the
// monotonic clock) go to the simulated PC instead of the hardware. A PC running Linux has its A20 line
// on (the kernel turns it on at boot, and the program never touches the
// gate), so each memory access reaches the bench with its line on, and the
// bench's own gate is left as it was. The bench is kept as build/tvnprog
// keeps it.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/options.h"
#include "machine/host/host_program.h"
#include "machine/linux/lowest_primitives.h"
#include "machine/linux/system_root.h"
#include "tests/machine/linux/fake_sysfs.h"
#include "tools/benchdir/bench_dir.h"
#include "tools/benchdir/register_trace.h"

namespace {

namespace fs = std::filesystem;

benchdir::Bench* g_bench = nullptr;
fs::path g_tree;

void AtExit() {
    std::error_code ignored;
    fs::remove_all(g_tree, ignored);
    if (!benchdir::SaveBench(*g_bench)) _exit(benchdir::BAD_BENCH_STATUS);
}

sim::Machine& Machine() { return g_bench->machine; }

// Port A holds the line on for the one access; the save at the end of the run records the gate as it was.
class LineOn {
public:
    LineOn() : saved_(Machine().a20.portA) { Machine().a20.portA = true; }
    ~LineOn() { Machine().a20.portA = saved_; }

private:
    bool saved_;
};

uint32_t Load(volatile uint32_t*, uint64_t physical) {
    LineOn on;
    return Machine().memoryRead(uint32_t(physical), 4);
}

void Store(volatile uint32_t*, uint64_t physical, uint32_t value) {
    LineOn on;
    Machine().memoryWrite(uint32_t(physical), 4, value);
}

bool PortRead(int, uint64_t, uint16_t port, unsigned width, uint32_t* value) {
    *value = Machine().portRead(port, width);
    return true;
}

bool PortWrite(int, uint64_t, uint16_t port, unsigned width, uint32_t value) {
    Machine().portWrite(port, width, value);
    return true;
}

void LocalTime(std::tm* now, long* microseconds) {
    const sim::Clock c = Machine().clock.now();
    *now = std::tm{};
    now->tm_year = c.year - 1900;
    now->tm_mon = c.month - 1;
    now->tm_mday = c.day;
    now->tm_wday = c.dayOfWeek;
    now->tm_hour = c.hour;
    now->tm_min = c.minute;
    now->tm_sec = c.second;
    *microseconds = long(c.hundredths) * 10000;
}

// The bench's functions as the kernel would list them: BAR2 is the adapter's
// register region, 256 ports for the I/O kind, 64 KiB for the memory kind.
void ListFunctions(const sim::Machine& machine, FakeSysfs& sysfs) {
    for (const sim::PciFunction& f : machine.pci.functions) {
        FakeFunction function;
        char name[16];
        std::snprintf(name, sizeof name, "0000:%02x:%02x.%x", f.bus, f.devFunc >> 3, f.devFunc & 7);
        function.name = name;
        for (uint16_t word : f.config) {
            function.config.push_back(uint8_t(word));
            function.config.push_back(uint8_t(word >> 8));
        }
        const uint32_t bar = f.bar2();
        if (bar & 1)
            function.bars.push_back({2, bar & 0xFFF8, 0x100, true});
        else if (bar & 0xFFFF0000)
            function.bars.push_back({2, bar & 0xFFFF0000, 0x10000, false});
        sysfs.Add(function);
    }
}

// The bench's virtual clock. With timing off the bench models no time and every wait has passed at
// once, as on the bench's own stopwatch: each reading is then an hour after the one before.
uint64_t MonotonicNs() {
    static uint64_t hours = 0;
    const sim::Timekeeper& time = Machine().time;
    return time.timing() == sim::Timing::Off ? ++hours * 3600000000000ull : time.now();
}

}  // namespace

int main(int argc, char** argv) {
    StartHostProgram();
    static std::unique_ptr<benchdir::Bench> bench = benchdir::OpenBench("tvnbench", benchdir::FlashImages::Live);
    g_bench = bench.get();
    bench->machine.record.enabled = false;
    bench->machine.protocolFaults.clear();
    bench->protocolFaultsNotKept = 0;
    if (!benchdir::SaveBench(*bench)) return benchdir::BAD_BENCH_STATUS;
    char tree[] = "/tmp/tvnprog-linux-sysfs-XXXXXX";
    if (!mkdtemp(tree)) {
        std::perror("tvnprog-linux-bench: mkdtemp");
        return 2;
    }
    g_tree = tree;
    FakeSysfs sysfs(g_tree);
    ListFunctions(bench->machine, sysfs);
    UseFakeSystemRootForTests(tree);
    g_LinuxPrimitives = {Load, Store, PortRead, PortWrite, LocalTime, MonotonicNs};
    benchdir::KeepBenchCurrent(*bench);
    benchdir::StartRegisterTrace(*bench);
    std::atexit(AtExit);
    return TvnMain(argc, argv);
}
