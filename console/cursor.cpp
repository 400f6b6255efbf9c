// The cursor of video page 0, through the video BIOS and the BIOS data area.
#include "console/console.h"
#include "machine/machine.h"

uint16_t SetCursorShape(uint16_t shape) {
    const uint16_t previous = MachVideoGetCursorShape();
    MachVideoSetCursorShape(shape);
    return previous;
}

void SetCursorPos(uint8_t column, uint8_t row) { MachVideoSetCursorPos(column, row); }

void GetCursorPos(uint8_t* column, uint8_t* row) { MachBdaCursorPos(column, row); }
