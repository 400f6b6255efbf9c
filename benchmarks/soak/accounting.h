// The account of every address after the soak: from tvnmac (what was used
// up), the runs (what was printed, what said OK, what the flash held) and the
// log (what was recorded), one table, and whether any rule was broken.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "benchmarks/soak/run_record.h"

namespace soak {

struct SoakFiles {
    std::string tvnmac;   // the address file as the soak left it
    std::string log;      // the log from the soak's first record on
    Address firstLast;    // the last address handed out before the soak
    std::size_t earlierRecords;  // records in the log before the soak's first
};

// What build/tvnline log check said of the shared log (named first) and of
// every station's name for it.
struct LineCheck {
    int status;
    std::string output;
    std::string sharedLog;  // the name it was given
    std::size_t stations;
};

// Prints the table; returns the number of broken rules (0: every address accounted for).
std::size_t AccountForAddresses(const std::vector<RunRecord>& runs, const SoakFiles& files, const LineCheck& check,
                                std::ostream& out);

}  // namespace soak
