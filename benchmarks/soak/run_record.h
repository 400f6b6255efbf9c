// What the soak knows of one /m run: where and how it ran, the fault it met,
// what it printed, and what its station's flash held afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace soak {

enum class Fault {
    None,
    ProgramDead,     // a byte of the configuration block cannot be programmed
    ReadFlip,        // a byte of the configuration block reads back inverted
    EraseDead,       // the last sector cannot be erased: the reset fails
    LogFull,         // the log cannot grow (file size limit of the run)
    MacUnwritable,   // tvnmac is read-only for the length of the run
    Killed,          // the run is ended by a signal at a random instant
};
constexpr int FAULT_KINDS = 7;
const char* FaultName(Fault fault);

using Address = uint64_t;  // the 48-bit MAC address, most significant byte first

struct RunRecord {
    bool dos = false;  // TVNPROG.COM on the emulated PC, else the host tvnprog
    int station = 0;
    int adapter = 0;
    std::string serial;  // the 16 characters typed
    Fault fault = Fault::None;
    int status = 0;  // exit status, 128 + signal for a killed run
    std::optional<Address> printed;  // "MAC Address = ..." as printed
    bool ok = false;                 // "OK" printed
    bool macRefused = false;         // "Error: Failed to open tvnmac file." printed
    // The configuration block of the station's flash after the run holds this
    // run's serial number and, in all eight slots, the SAS address of printed.
    bool blockHoldsRun = false;
};

}  // namespace soak
