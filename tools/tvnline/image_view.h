// "tvnline image show": what a firmware image file holds and what writing it
// with /w (and /w /id) would do to a board, before it goes into one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tvnline {

// How much of a file the description reads: the flash's size, since /w
// refuses anything longer.
constexpr size_t IMAGE_READ_LIMIT = 0x40000;
// Below one option-ROM block a file cannot be a firmware image.
constexpr uintmax_t TINY_IMAGE_BYTES = 512;

// START: the file's first bytes, all of it up to IMAGE_READ_LIMIT; FILE_SIZE:
// its whole length. The lines describe the size, the flash it covers, the
// option-ROM header, PCI data structure and PnP expansion headers, the image's
// checksum and, for a whole image, its configuration block; every warning a
// technician needs before writing it is one line beginning with "warning: ".
std::vector<std::string> DescribeImage(std::string_view start, uintmax_t fileSize);

}  // namespace tvnline
