/*
 * Gives each test its own directory tree, runs the built programs inside it and reads or rewrites
 * the bench files they leave. SetUp makes the tree and TearDown removes it, unless the test
 * failed. PipedProgram forks a child with a pipe on its input and another on its output; ReadUntil
 * and Finish both collect into out_, and Finish closes the pipes and reaps the child. The value -1
 * in pid_, input_ or output_ means there is nothing to use, and the methods check for it.
 */
#include "tests/tools/tvnbench/bench_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

fs::path BuildDir() {
    const char* dir = std::getenv("TVN_BUILD_DIR");
    // An empty variable counts as unset.
    return dir && *dir ? dir : TVN_TVNBENCH_TEST_BUILD_DIR;
}

void BenchDirTest::SetUp() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterized tests contain slashes, as in Files/BadBenchFileTest, which would
    // otherwise split the path into nested directories.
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
    // With exceptions off, invalid JSON gives a discarded value instead of a throw.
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

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> BenchDirTest::ReadBytes(const fs::path& file) const {
    std::ifstream in(cwd_ / file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BenchDirTest::WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) const {
    std::ofstream(cwd_ / file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string BenchError(const std::string& text) { return "tvnbench: " + text + "\n"; }

PipedProgram::PipedProgram(const std::vector<std::string>& argv, const fs::path& dir) {
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // If the child kept this end, its own standard input would never reach its end.
        close(in[1]);
        close(out[0]);
        if (chdir(dir.c_str()) != 0) _exit(127);
        // The alarm outlives execv, and SIGALRM then kills the program, which Finish reports as
        // 128 + 14 = 142.
        alarm(60);  // a program that never ends ends all the same
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(in[0]);
    // While the parent held a write end, reading the output would never come to an end.
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
}

PipedProgram::~PipedProgram() {
    if (pid_ > 0) Finish();
}

bool PipedProgram::ReadUntil(const std::string& text) {
    char buffer[256];
    ssize_t n;
    // The search covers everything collected so far, so a text split over two reads is found, and
    // one that came earlier matches at once.
    while (out_.find(text) == std::string::npos && output_ >= 0 && (n = read(output_, buffer, sizeof buffer)) > 0)
        out_.append(buffer, size_t(n));
    return out_.find(text) != std::string::npos;
}

void PipedProgram::Write(const std::string& text) {
    if (input_ >= 0 && write(input_, text.data(), text.size()) != ssize_t(text.size())) ADD_FAILURE() << "write failed";
}

void PipedProgram::Signal(int signal) {
    // The check matters: kill with -1 would signal every process the user may signal.
    if (pid_ > 0) kill(pid_, signal);
}

int PipedProgram::Finish() {
    if (pid_ <= 0) return -1;
    // Order matters: closing the input lets a waiting program see its end, and draining the output
    // before waitpid keeps it from blocking on a full pipe.
    if (input_ >= 0) close(input_);
    char buffer[256];
    for (ssize_t n; output_ >= 0 && (n = read(output_, buffer, sizeof buffer)) > 0;) out_.append(buffer, size_t(n));
    if (output_ >= 0) close(output_);
    input_ = output_ = -1;
    int wstatus = 0;
    waitpid(pid_, &wstatus, 0);
    pid_ = -1;
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}
