// Boots a bootpc disk on a PC emulator that no one here wrote and splits the
// debug console into each run's program output and the loader's report.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct BootedRun {
    std::string output;                         // the program's bytes, as it wrote them
    std::map<std::string, std::string> report;  // the loader's "name value" lines
};

struct Boot {
    bool finished = false;    // the loader reported every run
    bool poweredOff = false;  // ... and the emulator ended through its exit port, not a crash or a reset
    std::vector<BootedRun> runs;
    std::string log;        // what to show when the boot did not finish
};

enum class Emulator { Qemu, Bochs };

const char* EmulatorProgram(Emulator emulator);
// Boots DISK with its working files in DIR; a boot that outlasts TIMEOUT_SECONDS is stopped.
Boot BootDisk(Emulator emulator, const std::filesystem::path& disk, const std::filesystem::path& dir,
              unsigned timeoutSeconds);
