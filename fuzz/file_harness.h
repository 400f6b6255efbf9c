// What the targets of the address file and the log need around the system
// code: a scratch current directory, its files, the clock, standard output
// caught in memory, and operations that may end the process. EndProcess and
// the machine's date and time are this harness's own, so an operation that
// ends the process returns here instead, and every run sees the same clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "fuzz/require.h"
#include "machine/machine.h"

using FileBytes = std::string;

// Makes a scratch directory (in memory where possible) the current directory,
// once; it is removed when the process ends, however it ends.
void EnterScratchDirectory();
void WriteScratchFile(const char* name, const FileBytes& bytes);
FileBytes ReadScratchFile(const char* name);

// The date and time MachGetDate and MachGetTime report.
extern MachDate g_FuzzDate;
extern MachTime g_FuzzTime;

struct OperationEnd {
    bool ended = false;  // through EndProcess
    int status = 0;
    std::string out;     // what it printed
};

// Runs op with standard output caught; an EndProcess inside it returns here.
OperationEnd RunOperation(const std::function<void()>& op);

// What the log stores of a record: every line feed as CR LF.
FileBytes DosText(const std::string& text);
