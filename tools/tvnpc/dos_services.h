// INT 21h of the emulated PC: the DOS functions the program's runtime calls,
// over drive C: (DosFiles), the console and the bench's clock. Any other
// function is reported as unsupported.
#pragma once

#include "sim/machine.h"
#include "tools/tvnpc/console.h"
#include "tools/tvnpc/dos_files.h"
#include "tools/tvnpc/emulated_cpu.h"
#include "tools/tvnpc/service_outcome.h"

namespace tvnpc {

class DosServices {
public:
    DosServices(EmulatedCpu& cpu, const sim::Clock& clock, DosFiles& files, Console& console)
        : cpu_(cpu), clock_(clock), files_(files), console_(console) {}

    ServiceOutcome call();

private:
    uint32_t dataAddress(uint16_t offset) const;  // DS:offset
    std::string nameIn(uint16_t segment, uint16_t offset) const;  // the ASCIZ name at segment:offset
    std::string nameAt(uint16_t offset) const;       // ... at DS:offset
    std::string extraNameAt(uint16_t offset) const;  // ... at ES:offset
    void finish(const DosResult& result);         // carry, and AX = the value or the error
    ServiceOutcome printString();
    ServiceOutcome date();
    ServiceOutcome time();
    ServiceOutcome read();
    ServiceOutcome write();
    ServiceOutcome seek();
    ServiceOutcome attributes();
    ServiceOutcome deviceInformation();

    EmulatedCpu& cpu_;
    const sim::Clock& clock_;
    DosFiles& files_;
    Console& console_;
};

}  // namespace tvnpc
