// The logs named on a command line, each streamed from its file into its
// records. One file under a second name (a hard link, or the same file
// reached through another station's path) is read once only.
#pragma once

#include <string>
#include <vector>

#include "tools/tvnline/log_check.h"

namespace tvnline {

// Throws benchdir::BenchFileError naming the file when one cannot be read.
std::vector<LogFile> ReadLogFiles(const std::vector<std::string>& names);

}  // namespace tvnline
