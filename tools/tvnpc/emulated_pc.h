// The emulated PC: a 386 (EmulatedCpu) on the buses of a sim::Machine, with
// the DOS and BIOS services the program calls, running one .COM program from
// its first instruction until it ends through INT 21h function 4Ch, or until
// it asks for a service the PC does not have.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/machine.h"
#include "tools/tvnpc/com_loader.h"
#include "tools/tvnpc/dos_files.h"
#include "tools/tvnpc/text_screen.h"

namespace tvnpc {

struct PcOptions {
    std::filesystem::path driveC = ".";  // the host directory that is drive C:
    std::filesystem::path benchDir;      // when not empty, a directory below it that drive C: does not show
    int inputFd = 0, outputFd = 1, errorFd = 2;
    bool countInstructions = false;
    uint16_t programSegment = DEFAULT_PROGRAM_SEGMENT;  // the PSP's
    DiskFaults diskFaults;
};

struct PcRun {
    static constexpr int STOPPED = 3;  // the status of a run that the PC had to stop
    int status = 0;                    // the program's return code, or STOPPED
    std::string stopped;               // why the PC stopped the run; empty when the program ended it
    uint64_t instructions = 0;         // with countInstructions
};

class EmulatedPc {
public:
    EmulatedPc(sim::Machine& machine, PcOptions options);
    ~EmulatedPc();

    PcRun run(const std::vector<uint8_t>& program, const std::string& programName,
              const std::vector<std::string>& words);
    const TextScreen& screen() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    uint16_t programSegment_;
};

}  // namespace tvnpc
