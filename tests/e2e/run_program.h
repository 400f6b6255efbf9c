// Runs a program in a directory with text on its standard input and collects
// its exit status and both outputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct ProgramRun {
    int status;  // the exit status; 128 + the signal's number when a signal ended it
    std::string out;
    std::string err;
};

// ARGV[0] is the program's path; ENVIRONMENT ("NAME=VALUE") is added to the
// program's. A run that outlasts TIMEOUT_SECONDS is killed. With
// FILESIZELIMIT, the program can write no file beyond that many bytes, as on a
// full disk: a write there fails (SIGXFSZ is ignored).
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& dir,
                      const std::string& input, unsigned timeoutSeconds = 120,
                      const std::vector<std::string>& environment = {},
                      std::optional<uint64_t> fileSizeLimit = std::nullopt);

// The DOS and UEFI programs end their lines with CR LF, as their systems do;
// the tests compare their output with the host's after this one conversion.
std::string CrLfToLf(const std::string& text);
