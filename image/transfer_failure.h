// The way out of a chunked transfer that fails after its progress line began.
#pragma once

#include <stdint.h>

#include "console/console.h"

// Ends the progress line, prints format (which begins with "\n" and takes one
// "0x%lX" address) and returns 0, the failure flag.
uint8_t EndTransferWithFailure(ProgressLine* line, const char* format, uint32_t address);
