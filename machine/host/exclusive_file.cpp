// Exclusive opens on the host: a share claim that denies reading and writing
// to every other open of the file, which host tvnprog, tvnprog-linux and tvnpc
// stations honour alike (machine/host/file_sharing.h).
#include "machine/exclusive_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "machine/host/file_sharing.h"

ExclusiveOpen OpenExclusive(const char* name, FILE** file) {
    const int fd = open(name, O_RDWR | O_CLOEXEC);
    if (fd < 0) return EXCLUSIVE_FAILED;
    if (!host::ClaimShare(fd, host::EXCLUSIVE_UPDATE)) {
        close(fd);
        return EXCLUSIVE_IN_USE;
    }
    *file = fdopen(fd, "r+b");
    if (!*file) {
        close(fd);
        return EXCLUSIVE_FAILED;
    }
    // Unbuffered: a write that fails halfway leaves nothing in the stream that its close would write.
    setvbuf(*file, nullptr, _IONBF, 0);
    return EXCLUSIVE_OPENED;
}

void WaitBeforeRetry(void) { std::this_thread::sleep_for(std::chrono::milliseconds(55)); }
