#include "machine/linux/kernel_files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/linux/refusal.h"
#include "machine/linux/system_root.h"

void KernelPath(char* buffer, std::size_t size, const char* path) {
    if (!SystemPath(buffer, size, path)) Refuse("the path %s is too long", path);
}

bool ReadKernelFile(const char* path, char* buffer, std::size_t size, std::size_t* length) {
    char full[512];
    KernelPath(full, sizeof full, path);
    const int fd = open(full, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return false;
    }
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(fd, buffer + got, size - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            close(fd);
            errno = error;
            return false;
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    close(fd);
    *length = got;
    return true;
}
