#include "tools/benchdir/bench_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace benchdir {

namespace fs = std::filesystem;

namespace {

std::string Reason(int error) { return std::string(" (") + std::strerror(error) + ")"; }

// Checks FILE's type by name before it is opened, so no device or FIFO is ever
// opened, then opens it without blocking and checks that the same regular file
// was opened.
int OpenChecked(const fs::path& file, int flags, const std::string& what, struct stat& st) {
    if (stat(file.c_str(), &st) != 0) {
        // For an absent file, WHAT replaces the system's reason in the message.
        if (errno == ENOENT) BadBenchFile(file, "cannot be opened" + (what.empty() ? "" : " (" + what + ")"));
        BadBenchFile(file, "cannot be opened" + Reason(errno));
    }
    if (!S_ISREG(st.st_mode)) BadBenchFile(file, "is not a regular file");
    // The name may have changed since stat: O_NONBLOCK keeps a FIFO put there from hanging the
    // open, and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = open(file.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        BadBenchFile(file, std::string((flags & O_ACCMODE) == O_RDWR ? "cannot be written" : "cannot be opened") +
                               Reason(errno));
    struct stat opened {};
    // Device and inode number together identify a file, so a different file under the same name is
    // noticed here.
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev ||
        opened.st_ino != st.st_ino) {
        close(fd);
        BadBenchFile(file, "changed while it was opened");
    }
    // The caller gets the size of the opened file, not the one seen by name.
    st = opened;
    return fd;
}

// Puts TEMP in FILE's place in one step, as rename does, where FILE exists
// and the file system can swap two names; TEMP's name then holds the old file,
// which goes. A plain rename over an existing file makes ext4 write the new
// file's data out before it returns (its guard against a power cut), about
// a millisecond each time; the bench saves bench.json several times a run,
// and only a process that ends, not a host without power, is what it keeps
// its state for. False, changing nothing, where the swap cannot be made or
// FILE was a directory (which a rename must refuse).
bool SwapInPlace(const fs::path& temp, const fs::path& file) {
    const auto swap = [&] { return renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_EXCHANGE) == 0; };
    if (!swap()) return false;
    // A name left by another failure here is emptied by the next save.
    if (unlink(temp.c_str()) == 0 || errno != EISDIR) return true;
    swap();
    return false;
}

}  // namespace

std::string ReadRegularFile(const fs::path& file, size_t limit, const std::string& what) {
    struct stat st {};
    const int fd = OpenChecked(file, O_RDONLY, what, st);
    // One byte more than the limit tells a file that grew past it. The buffer
    // starts at the size fstat gave, and one byte more to see the end, and grows
    // while the file has more: the size is a hint, the reads are what counts.
    const size_t capacity = limit + 1;
    std::string bytes(std::min<uintmax_t>(uintmax_t(std::max<off_t>(st.st_size, 0)) + 1, capacity), '\0');
    size_t done = 0;
    while (done < capacity) {
        if (done == bytes.size()) bytes.resize(std::min(capacity, 2 * bytes.size()));
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            close(fd);
            BadBenchFile(file, "cannot be read" + Reason(error));
        }
        if (n == 0) break;
        done += size_t(n);
    }
    close(fd);
    if (done > limit)
        BadBenchFile(file, "holds " + std::to_string(std::max<uintmax_t>(uintmax_t(st.st_size), done)) +
                               " bytes, more than the " + std::to_string(limit) + " it may hold");
    bytes.resize(done);
    return bytes;
}

int OpenRegularFileToRead(const fs::path& file, struct stat* opened) { return OpenChecked(file, O_RDONLY, "", *opened); }

int OpenRegularFile(const fs::path& file, size_t size, bool writable, const std::string& what) {
    struct stat st {};
    const int fd = OpenChecked(file, writable ? O_RDWR : O_RDONLY, what, st);
    if (uintmax_t(st.st_size) != size) {
        close(fd);
        BadBenchFile(file, "holds " + std::to_string(st.st_size) + " bytes, a flash image holds " +
                               std::to_string(size));
    }
    return fd;
}

bool ReplaceFile(const fs::path& file, std::string_view bytes, std::string& error) {
    const fs::path temp = fs::path(file) += ".new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    int failure = fd < 0 ? errno : 0;
    for (size_t done = 0; !failure && done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) failure = n < 0 ? errno : EIO;
        else done += size_t(n);
    }
    if (fd >= 0 && close(fd) != 0 && !failure) failure = errno;
    if (!failure && !SwapInPlace(temp, file) && rename(temp.c_str(), file.c_str()) != 0) failure = errno;
    if (!failure) return true;
    if (fd >= 0) unlink(temp.c_str());
    error = file.string() + ": cannot be written" + Reason(failure);
    return false;
}

BenchLock::BenchLock(const fs::path& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) BadBenchFile(dir, errno == ENOTDIR ? "is not a directory" : "cannot be opened" + Reason(errno));
    // The first try does not block, so the notice appears just when there is a wait. The second
    // blocks, and starts again when a signal interrupts it.
    int result = flock(fd, LOCK_EX | LOCK_NB);
    if (result != 0 && errno == EWOULDBLOCK) {
        std::fprintf(stderr, "tvnbench: %s is in use by another program; waiting until it ends\n", dir.c_str());
        while ((result = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
    }
    if (result != 0) {
        const int error = errno;
        // The destructor does not run for a constructor that throws, so the descriptor is closed
        // by hand.
        close(fd);
        BadBenchFile(dir, "cannot be locked" + Reason(error));
    }
    fd_ = fd;
}

BenchLock& BenchLock::operator=(BenchLock&& other) noexcept {
    // After the swap OTHER holds this object's former lock, and its destructor releases it.
    std::swap(fd_, other.fd_);
    return *this;
}

BenchLock::~BenchLock() {
    // Closing the descriptor releases the flock.
    if (fd_ >= 0) close(fd_);
}

}  // namespace benchdir
