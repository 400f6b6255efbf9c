// The write command (/w) of an image file and the read command (/r) into a
// file, end to end through WriteFlashFromFile and ReadFlashToFile (file
// access, erase, program, verify, progress line) on each adapter kind of the
// simulated PC. Shows host time and the controller work against the least the
// command order allows (bench/controller_costs.h), for each image size given,
// and how the write's cost grows from the smallest size to the largest.
//
//   image_throughput [--size BYTES]... [--repeat N]
//   (default: 262144 and 65536 bytes, the best time of 5 runs)
//
// The read command always copies the whole flash, whatever was written.
// Exit status 1 when a command fails, the flash or the file differs, a
// protocol fault was recorded, or the work is not exactly the minimum.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "benchmarks/controller_costs.h"
#include "benchmarks/silenced_stdout.h"
#include "flash/flash_range.h"
#include "image/image_commands.h"
#include "tools/sample_image/sample_image.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Measure {
    double seconds = 1e9;  // the best of the runs
    Work work, least;
    bool ok = true;
    double ratio() const { return double(work.accesses) / double(least.accesses); }
};

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Runs a command with its console output discarded; returns its seconds.
double Timed(const std::function<uint8_t()>& command, bool* ok) {
    const SilencedStdout silenced;
    const auto begin = std::chrono::steady_clock::now();
    *ok = command() == 1 && *ok;
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - begin).count();
}

// One run of /w of the image and then /r, each on a fresh adapter.
void RunOnce(const KindCosts& k, const fs::path& dir, const Bytes& image, Measure* write, Measure* read) {
    const fs::path imagePath = dir / "image.bin", backupPath = dir / "backup.bin";
    std::ofstream(imagePath, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    sim::Machine machine;
    sim::Adapter& adapter = AttachOneAdapter(machine, k);

    bool ok = true;
    write->seconds = std::min(write->seconds, Timed([&] { return WriteFlashFromFile(imagePath.c_str()); }, &ok));
    write->work = {adapter.commands, adapter.registerAccesses};
    Bytes expected = image;
    expected.resize(FLASH_SIZE, 0xFF);
    write->ok = write->ok && ok && adapter.flash.contents == expected;

    adapter.resetCounters();
    read->seconds = std::min(read->seconds, Timed([&] { return ReadFlashToFile(backupPath.c_str()); }, &ok));
    read->work = {adapter.commands, adapter.registerAccesses};
    read->ok = read->ok && ok && ReadFile(backupPath) == adapter.flash.contents;

    write->ok = write->ok && machine.protocolFaults.empty();
    read->ok = read->ok && machine.protocolFaults.empty();
    BenchAttach(nullptr);
}

void PrintRow(uint32_t size, const KindCosts& k, const char* command, uint32_t bytes, const Measure& m) {
    std::printf("%8u %-7s %-3s %9.1f %10llu %10llu %12llu %12llu %8.3f %8.0f%s\n", size, k.name, command,
                m.seconds * 1000, (unsigned long long)m.work.commands, (unsigned long long)m.least.commands,
                (unsigned long long)m.work.accesses, (unsigned long long)m.least.accesses, m.ratio(),
                bytes / 1024.0 / m.seconds, m.ok ? "" : "  FAILED, DATA MISMATCH OR PROTOCOL FAULT");
}

bool Exact(const Measure& m) {
    return m.ok && m.work.commands == m.least.commands && m.work.accesses == m.least.accesses;
}

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: image_throughput [--size BYTES]... [--repeat N]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<uint32_t> sizes;
    unsigned repeat = 5;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) Usage();
        const unsigned long value = std::strtoul(argv[i + 1], nullptr, 0);
        if (std::strcmp(argv[i], "--size") == 0 && value >= SAMPLE_MIN_SIZE && value <= FLASH_SIZE && value % 4 == 0)
            sizes.push_back(uint32_t(value));
        else if (std::strcmp(argv[i], "--repeat") == 0 && value > 0)
            repeat = unsigned(value);
        else
            Usage();
    }
    if (sizes.empty()) sizes = {FLASH_SIZE, FLASH_SIZE / 4};
    std::sort(sizes.begin(), sizes.end(), std::greater<>());

    const fs::path dir = fs::temp_directory_path() / ("tvn-image-throughput-" + std::to_string(getpid()));
    fs::create_directories(dir);
    bool ok = true;
    std::printf("/w: image written and verified; /r: the whole flash into a file; best of %u runs\n", repeat);
    std::printf("%8s %-7s %-3s %9s %10s %10s %12s %12s %8s %8s\n", "image", "kind", "cmd", "host ms", "commands",
                "minimum", "accesses", "minimum", "ratio", "KiB/s");
    for (const KindCosts& k : kKinds) {
        std::vector<Measure> writes;
        for (const uint32_t size : sizes) {
            const Bytes image = MakeSampleImage(SAMPLE_VENDOR_ID, SAMPLE_DEVICE_ID, size);
            Measure write, read;
            const uint64_t sectors = (size + SECTOR_SIZE - 1) / SECTOR_SIZE;
            write.least = (ProgramUnit(k) + ReadUnit(k)) * (size / 4) + SectorErase(k) * sectors;
            read.least = ReadUnit(k) * (FLASH_SIZE / 4);
            for (unsigned r = 0; r < repeat; ++r) RunOnce(k, dir, image, &write, &read);
            PrintRow(size, k, "/w", size, write);
            PrintRow(size, k, "/r", FLASH_SIZE, read);
            ok = ok && Exact(write) && Exact(read);
            writes.push_back(write);
        }
        if (writes.size() > 1) {
            const Measure &large = writes.front(), &small = writes.back();
            std::printf("%8s %-7s /w %u over %u bytes (x%.3f): host time x%.2f, accesses x%.3f\n", "", k.name,
                        sizes.front(), sizes.back(), double(sizes.front()) / sizes.back(),
                        large.seconds / small.seconds, double(large.work.accesses) / double(small.work.accesses));
        }
    }
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
