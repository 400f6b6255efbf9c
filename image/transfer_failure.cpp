/*
 * Ending the progress line before printing keeps the message off it, and callers return the 0
 * directly.
 */
#include "image/transfer_failure.h"

#include <stdio.h>

uint8_t EndTransferWithFailure(ProgressLine* line, const char* format, uint32_t address) {
    ProgressEnd(line);
    printf(format, (unsigned long)address);
    return 0;
}
