// One run of the program: the loader prepares the machine, loads the program
// with its command tail, starts it, watches its console output, and reports on
// it when it ends; then the next run of the boot table, or power off.
#pragma once

#include <stdint.h>

#include "tools/bootpc/boot_table.h"

struct RunState {
    BootRun run;             // the current run as the disk holds it
    uint16_t stdinRead;      // bytes of run.stdinText the program has read
    uint8_t outputSeen;      // the program has written to the console
    uint8_t a20AtOutput;     // the A20 line at its latest console output
    uint8_t kbcA20AtOutput;  // the 8042's A20 bit then
};
extern RunState g_Run;

// Reads the boot table from the disk, takes over INT 21h and the PCI BIOS, runs the first run.
extern "C" __attribute__((noreturn)) void LoaderMain(uint32_t bootDrive);

// The program has written to the console: the line's state is noted.
void NoteConsoleOutput(void);
// The program ended with this status (INT 21h AH=4Ch).
__attribute__((noreturn)) void EndRun(uint8_t status);
// The program asked for a DOS function the loader does not provide: the run
// ends with status 3 and the report names the function.
__attribute__((noreturn)) void StopRunUnsupported(uint8_t function);
