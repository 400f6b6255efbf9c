/*
 * Opens a file, checks the opened descriptor and not the path, and collects the bytes up to one
 * past the limit.
 */
#include "tools/tvnline/guarded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tvnline {

ReadResult ReadRegularFile(const std::filesystem::path& file, size_t limit) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then refuses it.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {false, {}, std::strerror(errno)};
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return {false, {}, "not a regular file"};
    }
    ReadResult result{true, {}, ""};
    uint8_t buffer[65536];
    // With a limit of 100 at most 101 bytes are asked for in all; the 101st ends the loop.
    while (result.bytes.size() <= limit) {
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, limit + 1 - result.bytes.size()));
        // A signal interrupted the read before any byte came, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The bytes read so far are dropped with the old result.
            result = {false, {}, std::strerror(errno)};
            break;
        }
        if (n == 0) break;
        result.bytes.insert(result.bytes.end(), buffer, buffer + n);
    }
    close(fd);
    return result;
}

}  // namespace tvnline
