// build/tvnpc: runs a DOS .COM program (TVNPROG.COM) instruction by
// instruction on an emulated 386 PC whose hardware is the virtual bench in
// ./tvnbench, the same bench the host tvnprog uses. The program's standard
// input and output are tvnpc's, and so is its exit status; a run that asks for
// something the emulated PC does not provide ends with status 3. Each flash
// image is its part's storage and bench.json is kept up to date after every
// access that changes it, so however the run ends (a signal, a crash, a kill)
// the bench keeps what the hardware would keep.
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include <CLI/CLI.hpp>

#include "tools/benchdir/bench_dir.h"
#include "tools/benchdir/run_start.h"
#include "tools/common/format_text.h"
#include "tools/tvnpc/emulated_pc.h"

namespace {

constexpr const char* BENCH_DIR = "tvnbench";
constexpr int USAGE_STATUS = 2;  // as tvnbench's for a bench it cannot read

// tvnpc's own options stand before PROGRAM: the first word that is none of
// them, or the word behind "--", is PROGRAM, and every word behind it belongs
// to the program, whatever it looks like.
int ProgramIndex(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") return i + 1;
        if (word == "--screen" || word == "--segment" || word == "--fail-read" || word == "--fail-read-from" ||
            word == "--fail-read-count" || word == "--fail-close") {
            ++i;
            continue;
        }
        if (word.size() < 2 || word[0] != '-') return i;
    }
    return argc;
}

std::optional<uint16_t> ParseSegment(const std::string& text) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return std::nullopt;
    return uint16_t(std::stoul(text, nullptr, 16));
}

std::string DosProgramName(const std::filesystem::path& file) {
    std::string name = file.filename().string();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    // As on a DOS console, a write error on standard output stops nothing.
    std::signal(SIGPIPE, SIG_IGN);
    CLI::App app{"Runs a DOS .COM program on an emulated 386 PC with the hardware of the virtual bench in "
                 "./tvnbench; the current directory is drive C:."};
    std::string program, screenFile, segmentText = FormatText("%04X", tvnpc::DEFAULT_PROGRAM_SEGMENT);
    app.add_option("--screen", screenFile, "at the end, write the 80 x 25 text screen and the cursor into this file");
    app.add_option("--segment", segmentText, "the program segment prefix's segment, hexadecimal")
        ->capture_default_str();
    tvnpc::ReadFault readFault;
    CLI::Option* faultOption =
        app.add_option("--fail-read", readFault.name, "reads of this file on drive C: fail, as on a failing disk");
    app.add_option("--fail-read-from", readFault.from, "with --fail-read: the first byte whose read fails (default 0)")
        ->needs(faultOption);
    app.add_option("--fail-read-count", readFault.count,
                   "with --fail-read: only this many reads fail, then the disk reads again (default: every one)")
        ->needs(faultOption);
    tvnpc::DiskFaults diskFaults;
    app.add_option("--fail-close", diskFaults.closeName,
                   "closes of this file on drive C: fail, as a network redirector's after a failed write-behind");
    app.add_option("PROGRAM", program, "the .COM file; every word behind it goes to the program unchanged")
        ->required();
    const int programIndex = ProgramIndex(argc, argv);
    try {
        app.parse(std::min(programIndex + 1, argc), argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : USAGE_STATUS;  // --help is no error
    }
    const std::vector<std::string> words(argv + std::min(programIndex + 1, argc), argv + argc);
    const std::optional<uint16_t> segment = ParseSegment(segmentText);
    if (!segment) {
        std::fprintf(stderr, "tvnpc: --segment %s: expected 1 to 4 hexadecimal digits\n", segmentText.c_str());
        return USAGE_STATUS;
    }

    std::ifstream in(program, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tvnpc: %s: cannot be opened\n", program.c_str());
        return USAGE_STATUS;
    }
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A run that cannot start leaves the bench untouched, as a PC that never loaded the program.
    std::string problem = tvnpc::LoadProblem(image.size(), *segment);
    if (problem.empty()) tvnpc::CommandTail(words, &problem);
    if (!problem.empty()) {
        std::fprintf(stderr, "tvnpc: %s\n", problem.c_str());
        return USAGE_STATUS;
    }

    const std::unique_ptr<benchdir::Bench> bench = benchdir::OpenBench(BENCH_DIR, benchdir::FlashImages::Live);
    if (!benchdir::StartRun(*bench)) return USAGE_STATUS;

    tvnpc::PcOptions options;
    options.programSegment = *segment;
    options.benchDir = BENCH_DIR;  // a real PC's flash is no file on drive C:
    if (faultOption->count()) diskFaults.read = readFault;
    options.diskFaults = diskFaults;
    tvnpc::EmulatedPc pc(bench->machine, options);
    const tvnpc::PcRun run = pc.run(image, DosProgramName(program), words);
    if (!run.stopped.empty()) std::fprintf(stderr, "tvnpc: %s\n", run.stopped.c_str());
    // The hardware keeps what the run did to it, however the run ended.
    if (!benchdir::SaveBench(*bench)) return USAGE_STATUS;
    if (!screenFile.empty()) {
        std::ofstream out(screenFile, std::ios::binary | std::ios::trunc);
        out << pc.screen().render();
        if (!out) {
            std::fprintf(stderr, "tvnpc: %s: cannot be written\n", screenFile.c_str());
            return USAGE_STATUS;
        }
    }
    return run.status;
}
