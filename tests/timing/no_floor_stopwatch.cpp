// The machine layer's stopwatch with the floor taken out: every time has
// passed at once, so each wait of the flash layer ends with its count. Linked
// ahead of the bench's machine layer, whose own stopwatch is then not used.
#include "machine/machine.h"

void MachStopwatchStart(MachStopwatch* watch) { watch->mark = 0; }
uint8_t MachStopwatchPassed(const MachStopwatch*, uint32_t) { return 1; }
