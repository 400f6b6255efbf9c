/*
 * Runs one program as a forked child whose standard streams are files, and hands back what it
 * wrote with a single status number. The parent writes the input file before the fork and reads
 * the two output files after the wait. In between, the child sets up its descriptors, directory,
 * environment and limits, then becomes the program through exec. The capture directory lives as
 * long as the run and is removed on return.
 */
#include "tests/e2e/run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files rather than pipes: the child can write any amount without the parent reading as it goes.
// They lie beside the program's directory, so the program never sees them.
struct CaptureFiles {
    explicit CaptureFiles(const std::filesystem::path& dir) : dir(dir.string() + ".capture") {
        std::filesystem::create_directories(this->dir);
    }
    ~CaptureFiles() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::filesystem::path in() const { return dir / "stdin"; }
    std::filesystem::path out() const { return dir / "stdout"; }
    std::filesystem::path err() const { return dir / "stderr"; }
};

[[noreturn]] void StartChild(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                             const CaptureFiles& files, unsigned timeoutSeconds,
                             const std::vector<std::string>& environment, std::optional<uint64_t> fileSizeLimit) {
    const int in = open(files.in().c_str(), O_RDONLY);
    const int out = open(files.out().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(files.err().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The files are opened before chdir, so a relative capture path still resolves from the
    // caller's directory. A relative ARGV[0] is looked up after it, from DIR. Failed preparation
    // ends with 127, as a failed exec does.
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(dir.c_str()) != 0)
        _exit(127);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    if (fileSizeLimit) {
        std::signal(SIGXFSZ, SIG_IGN);  // ignored stays ignored through exec
        // The limit also covers the redirected stdout and stderr, which are regular files: at 1000
        // bytes, captured output stops there too.
        const rlimit limit{rlim_t(*fileSizeLimit), rlim_t(*fileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    alarm(timeoutSeconds);  // survives exec: SIGALRM ends a program that hangs
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                      const std::string& input, unsigned timeoutSeconds,
                      const std::vector<std::string>& environment, std::optional<uint64_t> fileSizeLimit) {
    CaptureFiles files(dir);
    // The temporary stream closes at the end of this statement, so the whole input is on disk
    // before the child opens it.
    std::ofstream(files.in(), std::ios::binary) << input;
    std::fflush(nullptr);
    // TVN_TIME_SCALE stretches the limit for slower builds (the sanitizer run).
    const char* scale = std::getenv("TVN_TIME_SCALE");
    // Text that is no number, zero or a negative value counts as 1; a scale of "3" turns 120
    // seconds into 360.
    const unsigned limit = timeoutSeconds * unsigned(scale ? std::max(1, std::atoi(scale)) : 1);
    const pid_t pid = fork();
    if (pid == 0) StartChild(argv, dir, files, limit, environment, fileSizeLimit);
    int wstatus = 0;
    if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) return {-1, "", "fork or wait failed"};
    // A timeout shows as the death by SIGALRM, signal 14 on Linux, hence 142.
    const int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return {status, ReadText(files.out()), ReadText(files.err())};
}

std::string CrLfToLf(const std::string& text) {
    std::string out;
    // Only a CR directly before an LF is dropped: "a\r\r\nb" becomes "a\r\nb", and a CR at the
    // very end stays.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}
