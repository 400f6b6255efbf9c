#include "tools/benchdir/register_trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace benchdir {

namespace {

struct TraceFd {
    explicit TraceFd(int fd) : fd(fd) {}
    TraceFd(const TraceFd&) = delete;
    TraceFd& operator=(const TraceFd&) = delete;
    ~TraceFd() { close(fd); }
    int fd;
};

}  // namespace

void StartRegisterTrace(Bench& bench) {
    if (!bench.trace) return;
    const std::filesystem::path file = bench.dir / "trace.txt";
    // Never through a link, nor into a FIFO that would wait for a reader.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const std::string why = fd < 0 ? std::strerror(errno) : "not a regular file";
        if (fd >= 0) close(fd);
        ExitBadBench(file.string() + ": cannot be written (" + why + ")");
    }
    auto trace = std::make_shared<TraceFd>(fd);
    bench.machine.registerTrace = [trace](const std::string& line) {
        const std::string text = line + "\n";
        // A full disk loses trace lines, never the run.
        const ssize_t ignored = write(trace->fd, text.data(), text.size());
        (void)ignored;
    };
}

}  // namespace benchdir
