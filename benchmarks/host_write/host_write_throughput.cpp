// The host tvnprog's write command inside this process: /w of a 256 KiB image
// into adapter 0 of a fresh default bench, through the same bench directory
// a real run uses (live flash images, bench.json kept current after every
// access). Prints the best and the median time of the runs and the time per
// register access of the controller.
//
//   host_write_throughput [--repeat N]   (default 20)
//
// Exit status 1 when a run fails: status not 0, flash not as written, or a
// protocol fault.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/options.h"
#include "benchmarks/silenced_stdout.h"
#include "machine/bench/bench_machine.h"
#include "tools/benchdir/bench_dir.h"
#include "tools/benchdir/run_start.h"
#include "tools/sample_image/sample_image.h"

namespace {

namespace fs = std::filesystem;

struct Run {
    double seconds = 0;
    uint64_t accesses = 0;
    bool ok = false;
};

// One /w in the current directory, whose tvnbench holds the bench.
Run WriteOnce(const std::vector<uint8_t>& image) {
    auto bench = benchdir::OpenBench("tvnbench", benchdir::FlashImages::Live);
    Run run;
    if (!benchdir::StartRun(*bench)) return run;
    BenchAttach(&bench->machine);
    char program[] = "tvnprog", command[] = "/w", file[] = "fw.bin";
    char* argv[] = {program, command, file, nullptr};
    int status;
    {
        const SilencedStdout silenced;
        const auto begin = std::chrono::steady_clock::now();
        status = TvnMain(3, argv);
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    BenchAttach(nullptr);
    const sim::Adapter& adapter = *bench->machine.adapters[0];
    run.accesses = adapter.registerAccesses;
    std::vector<uint8_t> expected = image;
    expected.resize(sim::FLASH_BYTES, 0xFF);
    run.ok = status == 0 && adapter.flash.contents == expected && bench->machine.protocolFaults.empty() &&
             benchdir::SaveBench(*bench);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned repeat = 20;
    if (argc == 3 && std::strcmp(argv[1], "--repeat") == 0 && std::atoi(argv[2]) > 0) {
        repeat = unsigned(std::atoi(argv[2]));
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: host_write_throughput [--repeat N]\n");
        return 2;
    }
    char pattern[] = "/tmp/tvn-host-write-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::perror("host_write_throughput: mkdtemp");
        return 2;
    }
    const fs::path dir = made;
    const std::vector<uint8_t> image = MakeSampleImage(SAMPLE_VENDOR_ID, SAMPLE_DEVICE_ID, sim::FLASH_BYTES);
    std::ofstream(dir / "fw.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    benchdir::InitBench(dir / "tvnbench", benchdir::DefaultAdapters());
    const fs::path before = fs::current_path();
    fs::current_path(dir);

    bool ok = true;
    std::vector<Run> runs;
    for (unsigned i = 0; i < repeat; ++i) {
        runs.push_back(WriteOnce(image));
        ok = ok && runs.back().ok;
    }
    fs::current_path(before);
    fs::remove_all(dir);

    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    const Run& best = runs.front();
    const Run& median = runs[runs.size() / 2];
    std::printf("host /w of %u bytes into adapter 0 (I/O kind), %u runs in this process\n", sim::FLASH_BYTES, repeat);
    std::printf("%-7s %10s %12s %16s\n", "", "ms", "accesses", "ns per access");
    for (const auto& [name, run] : {std::pair{"best", best}, std::pair{"median", median}})
        std::printf("%-7s %10.2f %12llu %16.2f\n", name, run.seconds * 1000, (unsigned long long)run.accesses,
                    run.seconds * 1e9 / double(run.accesses));
    if (!ok) std::printf("A RUN FAILED: status, flash contents or a protocol fault\n");
    return ok ? 0 : 1;
}
