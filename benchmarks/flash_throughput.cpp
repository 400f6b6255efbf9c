// Programs and reads back the flash through WriteRom/ReadRom on each adapter
// kind of the simulated PC and compares the controller work with the least
// that the command order allows (benchmarks/controller_costs.h).
//
//   flash_throughput [--size BYTES]   (default: the whole flash, 256 KiB)
//
// Exit status 1 when the data read back differs or the work is not exactly
// the minimum.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "benchmarks/controller_costs.h"
#include "flash/flash_range.h"

namespace {

struct Result {
    double seconds;
    uint64_t commands, accesses, minCommands, minAccesses;
    bool dataOk;
};

Result Run(const KindCosts& k, uint32_t size) {
    sim::Machine machine;
    sim::Adapter& adapter = AttachOneAdapter(machine, k);

    std::vector<uint8_t> data(size), back(size);
    for (uint32_t i = 0; i < size; ++i) data[i] = uint8_t(i * 31 + (i >> 9));
    const auto begin = std::chrono::steady_clock::now();
    const bool written = WriteRom(0, data.data(), size);
    const bool read = ReadRom(0, back.data(), size);
    const auto end = std::chrono::steady_clock::now();

    const uint64_t units = size / 4;
    Result r;
    r.seconds = std::chrono::duration<double>(end - begin).count();
    r.commands = adapter.commands;
    r.accesses = adapter.registerAccesses;
    const Work least = (ProgramUnit(k) + ReadUnit(k)) * units;
    r.minCommands = least.commands;
    r.minAccesses = least.accesses;
    r.dataOk = written && read && data == back && machine.protocolFaults.empty();
    BenchAttach(nullptr);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t size = FLASH_SIZE;
    if (argc == 3 && std::strcmp(argv[1], "--size") == 0) {
        size = uint32_t(std::strtoul(argv[2], nullptr, 0));
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: flash_throughput [--size BYTES]\n");
        return 2;
    }
    if (size % 4 || size > FLASH_SIZE) {
        std::fprintf(stderr, "flash_throughput: size must be a multiple of 4 up to 0x%X\n", FLASH_SIZE);
        return 2;
    }
    bool ok = true;
    std::printf("%u bytes programmed and read back per kind\n", size);
    std::printf("%-7s %10s %10s %10s %8s %12s %12s %8s %10s\n", "kind", "host ms", "commands", "minimum", "ratio",
                "accesses", "minimum", "ratio", "KiB/s");
    for (const KindCosts& k : kKinds) {
        const Result r = Run(k, size);
        const double commandRatio = double(r.commands) / double(r.minCommands);
        const double accessRatio = double(r.accesses) / double(r.minAccesses);
        std::printf("%-7s %10.1f %10llu %10llu %8.3f %12llu %12llu %8.3f %10.0f%s\n", k.name, r.seconds * 1000,
                    (unsigned long long)r.commands, (unsigned long long)r.minCommands, commandRatio,
                    (unsigned long long)r.accesses, (unsigned long long)r.minAccesses, accessRatio,
                    2.0 * size / 1024 / r.seconds, r.dataOk ? "" : "  DATA MISMATCH OR PROTOCOL FAULT");
        ok = ok && r.dataOk && r.commands == r.minCommands && r.accesses == r.minAccesses;
    }
    return ok ? 0 : 1;
}
