// What a DOS or BIOS service of the emulated PC made of one interrupt.
#pragma once

#include <string>

namespace tvnpc {

struct ServiceOutcome {
    enum Kind { Done, Exit, Stop };
    Kind kind = Done;
    int status = 0;    // Exit: the program's return code
    std::string why;   // Stop: why the run cannot go on

    static ServiceOutcome exit(int status) { return {Exit, status, ""}; }
    static ServiceOutcome stop(std::string why) { return {Stop, 0, std::move(why)}; }
    // WHAT names the interrupt and function, e.g. "INT 21h AH=5Bh".
    static ServiceOutcome unsupported(const std::string& what) {
        return stop(what + " is not provided by the emulated PC");
    }
};

}  // namespace tvnpc
