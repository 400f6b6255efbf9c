/*
 * Gives each test an emulated PC and a host directory of its own, runs programs on that PC and
 * returns their status and output. SetUp builds the tree and the machine, and a test then adds
 * adapters if it needs them. The machine lives as long as the test, so its memory and adapters
 * carry over from one Run to the next.
 */
#include "tests/tools/tvnpc/pc_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "sim/adapter.h"
#include "sim/pc.h"
#include "tools/benchdir/bench_dir.h"

namespace fs = std::filesystem;

fs::path BuildDir() {
    const char* dir = std::getenv("TVN_BUILD_DIR");
    return dir && *dir ? dir : TVN_TVNPC_TEST_BUILD_DIR;
}

void PcTest::SetUp() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    // Names of parameterized tests hold slashes, which would make nested directories:
    // Names/DosPathTest becomes Names_DosPathTest.
    std::string id = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(id.begin(), id.end(), '/', '_');
    root_ = fs::temp_directory_path() / ("tvn_tvnpc_" + std::to_string(getpid()) + "_" + id);
    fs::remove_all(root_);
    cwd_ = root_ / "c";
    fs::create_directories(cwd_);
    sim::AddStandardPcDevices(machine_);
    // Interrupt vectors at linear 0, clear memory at 1 MiB: the A20 test sees the wrap while the line is off.
    const uint8_t vectors[benchdir::A20_TEST_BYTES] = {0x53, 0xFF, 0x00, 0xF0, 0xC3, 0xE2, 0x00, 0xF0};
    std::copy(std::begin(vectors), std::end(vectors), machine_.ram.begin());
}

// Kept apart from SetUp so that a test can put a device of its own in front of the adapters first.
void PcTest::AddDefaultAdapters() {
    for (const sim::AdapterSpec& adapterSpec : benchdir::DefaultAdapters()) sim::AddAdapter(machine_, adapterSpec);
}

// A failed test leaves its directory behind.
void PcTest::TearDown() {
    if (!HasFailure()) fs::remove_all(root_);
}

// Read once per process and shared by the tests.
const std::vector<uint8_t>& PcTest::Tvnprog() {
    static const std::vector<uint8_t> image = [] {
        std::ifstream in(BuildDir() / "TVNPROG.COM", std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return image;
}

PcResult PcTest::Run(const std::vector<uint8_t>& program, const std::vector<std::string>& words,
                     const std::string& input) {
    const fs::path inFile = root_ / "stdin", outFile = root_ / "stdout";
    std::ofstream(inFile, std::ios::binary) << input;
    tvnpc::PcOptions options;
    options.driveC = cwd_;
    options.benchDir = cwd_ / "tvnbench";
    options.inputFd = open(inFile.c_str(), O_RDONLY);
    options.outputFd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    PcResult result;
    {
        // The block ends the PC's life before its descriptors are closed and the output is read.
        tvnpc::EmulatedPc pc(machine_, options);
        result.run = pc.run(program, "TVNPROG.COM", words);
    }
    close(options.inputFd);
    close(options.outputFd);
    std::ifstream out(outFile, std::ios::binary);
    result.out.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
    return result;
}
