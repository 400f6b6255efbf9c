#include "machine/host/file_sharing.h"

#include <fcntl.h>
#include <sys/file.h>

#include <chrono>
#include <thread>

namespace host {

namespace {

// One byte per property of an open, far beyond the 4 GiB a DOS file can have,
// so no lock of a program's own on its data ever meets them. An open holds a
// shared lock on the byte of each property it has; another open learns of it
// by asking whether an exclusive lock there would be granted.
constexpr off_t MARKS = off_t(1) << 62;
constexpr off_t READS = MARKS, WRITES = MARKS + 1, DENIES_READ = MARKS + 2, DENIES_WRITE = MARKS + 3;

struct flock Range(short type, off_t at) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    return lock;
}

bool HeldElsewhere(int fd, off_t mark) {
    struct flock lock = Range(F_WRLCK, mark);
    return fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

bool Hold(int fd, off_t mark) {
    struct flock lock = Range(F_RDLCK, mark);
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

void Release(int fd) {
    struct flock lock = Range(F_UNLCK, MARKS);
    lock.l_len = 4;
    fcntl(fd, F_OFD_SETLK, &lock);
}

bool Conflicts(int fd, const ShareMode& mode) {
    return (mode.read && HeldElsewhere(fd, DENIES_READ)) || (mode.write && HeldElsewhere(fd, DENIES_WRITE)) ||
           (mode.denyRead && HeldElsewhere(fd, READS)) || (mode.denyWrite && HeldElsewhere(fd, WRITES));
}

bool HoldAll(int fd, const ShareMode& mode) {
    return (!mode.read || Hold(fd, READS)) && (!mode.write || Hold(fd, WRITES)) &&
           (!mode.denyRead || Hold(fd, DENIES_READ)) && (!mode.denyWrite || Hold(fd, DENIES_WRITE));
}

// The test and the claim must be one step for every claimer of the file: a
// whole-file flock, which the record locks above do not meet, makes it so.
// Claimers hold it for microseconds; waiting for it is bounded all the same,
// so a program that keeps the file flocked cannot hold a station forever.
bool TakeClaimTurn(int fd) {
    constexpr int ATTEMPTS = 1000;
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

}  // namespace

bool ClaimShare(int fd, const ShareMode& mode) {
    if (!TakeClaimTurn(fd)) return false;
    const bool claimed = !Conflicts(fd, mode) && HoldAll(fd, mode);
    if (!claimed) Release(fd);
    flock(fd, LOCK_UN);
    return claimed;
}

}  // namespace host
