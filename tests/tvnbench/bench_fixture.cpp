#include "tests/tvnbench/bench_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

fs::path BuildDir() {
    const char* dir = std::getenv("TVN_BUILD_DIR");
    // A variable that is set but empty counts as unset.
    return dir && *dir ? dir : TVN_TVNBENCH_TEST_BUILD_DIR;
}

void BenchDirTest::SetUp() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterized tests contain slashes, which would otherwise become nested
    // directories. The process id in the path keeps test processes that run side by side apart.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    root_ = fs::temp_directory_path() / ("tvn_tvnbench_" + std::to_string(getpid()) + "_" + name);
    fs::remove_all(root_);
    cwd_ = root_ / "cwd";
    fs::create_directories(cwd_);
}

void BenchDirTest::TearDown() {
    if (HasFailure())
        std::printf("test directory kept: %s\n", cwd_.c_str());
    else
        fs::remove_all(root_);
}

ProgramRun BenchDirTest::Tvnbench(const std::vector<std::string>& words, const std::string& input) {
    std::vector<std::string> argv = {(BuildDir() / "tvnbench").string()};
    argv.insert(argv.end(), words.begin(), words.end());
    return RunProgram(argv, cwd_, input);
}

ProgramRun BenchDirTest::Tvnprog(const std::vector<std::string>& words, const std::string& input) {
    std::vector<std::string> argv = {(BuildDir() / "tvnprog").string()};
    argv.insert(argv.end(), words.begin(), words.end());
    return RunProgram(argv, cwd_, input);
}

nlohmann::json BenchDirTest::ReadBenchJson() const {
    std::ifstream in(Bench() / "bench.json");
    // With exceptions off, text that does not parse gives a discarded value instead of throwing.
    return nlohmann::json::parse(in, nullptr, false);
}

void BenchDirTest::WriteBenchJson(const nlohmann::json& bench) const {
    std::ofstream(Bench() / "bench.json") << bench.dump(2) << "\n";
}

void BenchDirTest::EditBenchJson(const std::function<void(nlohmann::json&)>& edit) const {
    nlohmann::json bench = ReadBenchJson();
    edit(bench);
    WriteBenchJson(bench);
}

std::vector<uint8_t> BenchDirTest::ReadBytes(const fs::path& file) const {
    std::ifstream in(cwd_ / file, std::ios::binary);
    // A file that cannot be opened reads as an empty vector, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BenchDirTest::WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) const {
    std::ofstream(cwd_ / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string BenchError(const std::string& text) { return "tvnbench: " + text + "\n"; }
