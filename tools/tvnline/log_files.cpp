#include "tools/tvnline/log_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include "tools/benchdir/bench_files.h"

namespace tvnline {

namespace {

void ReadInto(const std::string& name, int fd, LogFile& file) {
    LogReader reader;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            close(fd);
            benchdir::BadBenchFile(name, std::string("cannot be read (") + std::strerror(error) + ")");
        }
        if (n == 0) break;
        reader.Feed(std::string_view(buffer, size_t(n)));
    }
    close(fd);
    reader.Finish();
    file.records = reader.records();
    file.crLfRecords = reader.crLfRecords();
}

}  // namespace

std::vector<LogFile> ReadLogFiles(const std::vector<std::string>& names) {
    std::map<std::pair<dev_t, ino_t>, std::string> seen;
    std::vector<LogFile> files;
    for (const std::string& name : names) {
        struct stat opened {};
        const int fd = benchdir::OpenRegularFileToRead(name, &opened);
        LogFile file{name, {}, 0, ""};
        const auto [first, isNew] = seen.emplace(std::make_pair(opened.st_dev, opened.st_ino), name);
        if (isNew) {
            ReadInto(name, fd, file);
        } else {
            close(fd);
            file.sameAs = first->second;
        }
        files.push_back(std::move(file));
    }
    return files;
}

}  // namespace tvnline
