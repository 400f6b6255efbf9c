/*
 * Replaces the content of an existing address file in place while holding it exclusively.
 * RewriteAddressFile checks the file by name, has OpenAlone open it with retries, makes sure that
 * both steps met the same file, and then writes. It returns an empty string on success and
 * otherwise a message for the user.
 */
#include "tools/tvnline/address_file_rewrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/shared_file.h"
#include "machine/exclusive_file.h"

namespace tvnline {

namespace {

std::string Reason(int error) { return std::string(" (") + std::strerror(error) + ")"; }

// The file alone, after as many attempts as /m makes; null with ERROR set when
// it cannot be had.
FILE* OpenAlone(const std::filesystem::path& file, std::string& error) {
    for (unsigned attempt = 1;; ++attempt) {
        FILE* stream = nullptr;
        // Cleared so that a value left by an earlier call is not reported as this attempt's
        // reason.
        errno = 0;
        const ExclusiveOpen result = OpenExclusive(file.c_str(), &stream);
        if (result == EXCLUSIVE_OPENED) return stream;
        if (result == EXCLUSIVE_FAILED) {
            // Saved at once, since building the message may change errno.
            const int failure = errno;
            error = file.string() + (failure == EACCES || failure == EROFS || failure == EPERM
                                         ? ": is read-only; it was left as it was"
                                         : ": cannot be opened for writing" + Reason(failure));
            return nullptr;
        }
        // Tested before the wait, so the last failed attempt does not delay the answer.
        if (attempt == SHARED_FILE_ATTEMPTS) break;
        WaitBeforeRetry();
    }
    error = file.string() + ": is in use by another station; it was left as it was";
    return nullptr;
}

}  // namespace

std::string RewriteAddressFile(const std::filesystem::path& file, const std::string& bytes) {
    // By name first, so that no device or FIFO is ever opened.
    struct stat named {};
    if (stat(file.c_str(), &named) != 0) return file.string() + ": cannot be opened" + Reason(errno);
    if (!S_ISREG(named.st_mode)) return file.string() + ": not a regular file";
    std::string error;
    FILE* stream = OpenAlone(file, error);
    if (!stream) return error;
    struct stat opened {};
    // Device and inode number together identify a file, so a difference means that the name was
    // given to another file between the two steps.
    if (fstat(fileno(stream), &opened) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        std::fclose(stream);
        return file.string() + ": changed while it was opened; it was left as it was";
    }
    // The order matters: the stream's buffer has to be flushed before the descriptor is used
    // directly. ftruncate then cuts off what a longer old file had beyond the new bytes, and fsync
    // asks for the result to reach the disk.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
                         std::fflush(stream) == 0 && ftruncate(fileno(stream), off_t(bytes.size())) == 0 &&
                         fsync(fileno(stream)) == 0;
    const int failure = errno;
    // fclose stands first so that the stream is closed in either case. Its errno is used only if
    // the writing had succeeded; otherwise the reason saved before it counts.
    if (std::fclose(stream) != 0 || !written)
        return file.string() + ": cannot be written" + Reason(written ? errno : failure) +
               "; check it with tvnline mac show before the next /m";
    return "";
}

}  // namespace tvnline
