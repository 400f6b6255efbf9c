// The one shape of every wait of the flash layer: a count of tries, and after
// it a floor of time.
#pragma once

#include <stdint.h>

#include "machine/machine.h"

// Tries DONE() up to COUNT times; when the count is used up, goes on trying
// until FLOOR_MS milliseconds have passed as well. The floor is counted from
// the end of the count, not from the start of the wait, so a wait that ends
// within its count never reads the clock and makes exactly the tries it made
// before there was a floor. 1 as soon as DONE answers true, else 0. Inline,
// so that the try costs no call of its own in the loops that run most.
template <class Done>
inline uint8_t WaitUntil(Done done, uint32_t count, uint32_t floorMs) {
    for (uint32_t i = 0; i < count; ++i)
        if (done()) return 1;
    MachStopwatch watch;
    MachStopwatchStart(&watch);
    while (!MachStopwatchPassed(&watch, floorMs))
        if (done()) return 1;
    return 0;
}
