// The file operations of the bench, safe against whatever a bench directory
// holds: a file is read only when it is a regular one (never a device, FIFO
// or directory), and never more than its expected size; a file is replaced by
// writing a temporary one beside it and renaming that over it, so it is always
// either the old or the new one; a directory is locked so that one program at
// a time uses the bench. Every failure throws BenchFileError.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "tools/benchdir/json_fields.h"

struct stat;

namespace benchdir {

// The bytes of FILE when it is a regular file of at most LIMIT bytes.
// WHAT tells what the file is for, in the "cannot be opened" message.
std::string ReadRegularFile(const std::filesystem::path& file, size_t limit, const std::string& what = "");

// An open regular file, of any size, for reading: its descriptor, and in
// *OPENED what fstat says of it (its device and inode tell one file under two
// names). The caller closes it.
int OpenRegularFileToRead(const std::filesystem::path& file, struct stat* opened);

// An open regular file of exactly SIZE bytes: its descriptor, for reading and
// writing when WRITABLE. The caller closes it.
int OpenRegularFile(const std::filesystem::path& file, size_t size, bool writable, const std::string& what);

// Replaces FILE by one holding BYTES (through FILE.new in the same directory).
// False with ERROR ("FILE: cannot be written (...)") when that fails; FILE is then unchanged.
bool ReplaceFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);

// An exclusive lock on a bench directory, held until it is destroyed (or the
// process ends). A second program that asks for it waits, with one notice on stderr.
class BenchLock {
public:
    BenchLock() = default;
    explicit BenchLock(const std::filesystem::path& dir);
    BenchLock(BenchLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    BenchLock& operator=(BenchLock&& other) noexcept;
    ~BenchLock();

private:
    int fd_ = -1;
};

}  // namespace benchdir
