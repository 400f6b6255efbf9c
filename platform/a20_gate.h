// Processor-mode check and the A20 gate.
#pragma once

#include <stdint.h>

extern uint8_t g_A20State;  // result of the latest IsA20Enabled: 1 enabled

uint16_t IsProtectedMode(void);
void IsA20Enabled(void);
void SetA20Gate(uint8_t enable);
void EnableA20(void);
void RestoreA20(void);

// Ends the process from inside an operation: restores the A20 line as found
// at start-up, then exits with the status.
[[noreturn]] void EndProcess(int status);
