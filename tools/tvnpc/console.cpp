/*
 * Moves the program's console bytes between its buffers and the host's descriptors, showing output
 * on the text screen first.
 */
#include "tools/tvnpc/console.h"

#include <cerrno>
#include <unistd.h>

namespace tvnpc {

size_t Console::read(void* data, size_t count) {
    for (;;) {
        const ssize_t n = ::read(inputFd_, data, count);
        if (n >= 0) return size_t(n);
        // The caller cannot tell a failed read from the end of input.
        if (errno != EINTR) return 0;
    }
}

void Console::write(int handle, const void* data, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i) screen_.teletype(bytes[i]);
    const int fd = handle == 2 ? errorFd_ : outputFd_;
    size_t done = 0;
    while (done < count) {
        // A pipe may take only part, so the rest is offered again.
        const ssize_t n = ::write(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the harness's output is gone; DOS's console never refuses
        done += size_t(n);
    }
}

}  // namespace tvnpc
