// TVNPROG.COM on the emulated PC of the default bench: /w of an image and /r
// of the whole flash on each adapter kind, with the wall time of a plain run,
// the instructions the processor executed (counted in a second, slower run)
// and the instructions per access to the controller's registers.
//
//   tvnpc_throughput [--program TVNPROG.COM] [--image-size BYTES] [--no-read]
//
// Exit status 1 when a run fails: status not 0, flash or file not as written,
// or a protocol fault.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <CLI/CLI.hpp>

#include "sim/adapter.h"
#include "tools/benchdir/bench_dir.h"
#include "tools/sample_image/sample_image.h"
#include "tools/tvnpc/emulated_pc.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Measure {
    double seconds = 0, countedSeconds = 0;
    uint64_t instructions = 0, registerAccesses = 0;
    bool ok = true;
};

// One run of the program on a fresh default bench in DIR, which is drive C:.
// Returns whether it ended with status 0 and without protocol faults.
bool RunOnce(const Bytes& program, const fs::path& dir, const std::vector<std::string>& words, size_t adapter,
             bool count, const Bytes* flashBefore, double& seconds, uint64_t& instructions, uint64_t& accesses) {
    benchdir::InitBench(dir / "tvnbench", benchdir::DefaultAdapters());
    auto bench = benchdir::OpenBench(dir / "tvnbench", benchdir::FlashImages::Live);
    bench->machine.record.enabled = false;
    if (flashBefore) bench->machine.adapters[adapter]->flash.contents = *flashBefore;
    tvnpc::PcOptions options;
    options.driveC = dir;
    options.inputFd = open("/dev/null", O_RDONLY);
    options.outputFd = open("/dev/null", O_WRONLY);
    options.countInstructions = count;
    tvnpc::PcRun run;
    {
        tvnpc::EmulatedPc pc(bench->machine, options);
        const auto begin = std::chrono::steady_clock::now();
        run = pc.run(program, "TVNPROG.COM", words);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    close(options.inputFd);
    close(options.outputFd);
    instructions = run.instructions;
    accesses = bench->machine.adapters[adapter]->registerAccesses;
    if (!run.stopped.empty()) std::fprintf(stderr, "tvnpc_throughput: %s\n", run.stopped.c_str());
    const bool ok = run.status == 0 && bench->machine.protocolFaults.empty();
    benchdir::SaveBench(*bench);
    return ok;
}

Measure Operation(const Bytes& program, const fs::path& dir, const std::vector<std::string>& words, size_t adapter,
                  const Bytes* flashBefore) {
    Measure m;
    uint64_t unused = 0;
    m.ok &= RunOnce(program, dir, words, adapter, false, flashBefore, m.seconds, unused, unused);
    m.ok &= RunOnce(program, dir, words, adapter, true, flashBefore, m.countedSeconds, m.instructions,
                    m.registerAccesses);
    return m;
}

void Print(const char* kind, const std::string& operation, const Measure& m) {
    std::printf("%-7s %-18s %8.2f %14llu %12llu %10.1f %10.2f %s\n", kind, operation.c_str(), m.seconds,
                (unsigned long long)m.instructions, (unsigned long long)m.registerAccesses,
                m.registerAccesses ? double(m.instructions) / double(m.registerAccesses) : 0.0, m.countedSeconds,
                m.ok ? "" : "FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"TVNPROG.COM on the emulated PC: /w and /r on both adapter kinds."};
    std::string programFile = "TVNPROG.COM";
    size_t imageSize = 262144;
    bool noRead = false;
    app.add_option("--program", programFile, "the DOS program")->capture_default_str();
    app.add_option("--image-size", imageSize, "bytes of the image that /w writes")->capture_default_str();
    app.add_flag("--no-read", noRead, "leave out /r");
    CLI11_PARSE(app, argc, argv);
    const Bytes program = ReadFile(programFile);
    if (program.empty()) {
        std::fprintf(stderr, "tvnpc_throughput: %s: cannot be read\n", programFile.c_str());
        return 2;
    }

    const fs::path dir = fs::temp_directory_path() / ("tvnpc_throughput_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const Bytes image = MakeSampleImage(SAMPLE_VENDOR_ID, SAMPLE_DEVICE_ID, imageSize);
    std::ofstream(dir / "image.bin", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), long(image.size()));
    Bytes flashImage = image;
    flashImage.resize(sim::FLASH_BYTES, 0xFF);

    std::printf("%-7s %-18s %8s %14s %12s %10s %10s\n", "kind", "operation", "wall s", "instructions", "reg access",
                "instr/acc", "counted s");
    bool ok = true;
    const char* kinds[] = {"io", "memory"};
    for (size_t adapter = 0; adapter < 2; ++adapter) {
        const std::string c = std::to_string(adapter);
        Measure w = Operation(program, dir, {"/c", c, "/w", "image.bin"}, adapter, nullptr);
        w.ok &= ReadFile(dir / "tvnbench" / ("adapter" + c + ".bin")) == flashImage;
        Print(kinds[adapter], "/w " + std::to_string(imageSize) + " bytes", w);
        ok &= w.ok;
        if (noRead) continue;
        Measure r = Operation(program, dir, {"/c", c, "/r", "read.bin"}, adapter, &flashImage);
        r.ok &= ReadFile(dir / "read.bin") == flashImage;
        Print(kinds[adapter], "/r 262144 bytes", r);
        ok &= r.ok;
    }
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
