// "tvnline image show" over any file: whatever the bytes, the description
// reads only inside them (each input lives in a heap block of exactly its
// length, so AddressSanitizer sees a read past it) and every line is one line.
// Input: a mode byte, then the file's bytes. Mode bit 0 set: the bytes are
// the end of a whole 256 KiB image that is erased before them, so the
// configuration block is decoded; bit 1 set: the file claims to be longer
// than the bytes read, as a file beyond the flash's size does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/require.h"
#include "tools/tvnline/image_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size - 1 > tvnline::IMAGE_READ_LIMIT) return 0;
    const uint8_t mode = data[0];
    std::vector<char> bytes(data + 1, data + size);
    if (mode & 1) {
        std::vector<char> whole(tvnline::IMAGE_READ_LIMIT, '\xFF');
        std::copy(bytes.begin(), bytes.end(), whole.end() - std::ptrdiff_t(bytes.size()));
        bytes.swap(whole);
    }
    const uintmax_t fileSize = (mode & 2) ? (uintmax_t(1) << 32) + bytes.size() : bytes.size();
    char* block = new char[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), block);
    const std::vector<std::string> lines = tvnline::DescribeImage(std::string_view(block, bytes.size()), fileSize);
    delete[] block;
    Require(!lines.empty() && lines[0].starts_with("Size: "));
    for (const std::string& line : lines) Require(!line.empty() && line.find('\n') == std::string::npos);
    return 0;
}
