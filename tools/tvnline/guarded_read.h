// Reading a file named by the user without trusting it: only a regular file is
// read (a directory, FIFO or device is refused without blocking on it), and
// never more than a bound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tvnline {

struct ReadResult {
    bool ok;
    std::vector<uint8_t> bytes;  // at most limit + 1 bytes: one more shows the file is longer
    std::string error;           // why it could not be read, for "FILE: ERROR"
};

ReadResult ReadRegularFile(const std::filesystem::path& file, size_t limit);

}  // namespace tvnline
