// An existing address file given a new range in place: opened alone, as /m
// opens it, so no station reads it half-written, and rewritten through that
// open, so every name of the file (hard links, other stations' paths) and its
// mode stay as they were.
#pragma once

#include <filesystem>
#include <string>

namespace tvnline {

// "" when FILE holds BYTES and nothing else; otherwise what went wrong, in
// words that begin with the file's name. A read-only file is refused and left
// as it was.
std::string RewriteAddressFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace tvnline
