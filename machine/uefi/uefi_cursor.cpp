// The video BIOS cursor of machine.h over ConOut's mode: position from
// CursorColumn and CursorRow, SetCursorPosition, and the shape's "cursor off"
// bit (bit 5 of the start line, as the BIOS reads it) as EnableCursor.
#include "machine/machine.h"
#include "machine/uefi/uefi_services.h"

namespace {
const uint16_t SHAPE_CURSOR_OFF = 0x2000;
const uint16_t SHAPE_VISIBLE = 0x0607;  // the colour text modes' underline
const uint16_t SHAPE_HIDDEN = 0x2020;
}  // namespace

uint16_t MachVideoGetCursorShape(void) {
    return g_Uefi.system->ConOut->Mode->CursorVisible ? SHAPE_VISIBLE : SHAPE_HIDDEN;
}

void MachVideoSetCursorShape(uint16_t shape) {
    SIMPLE_TEXT_OUTPUT_INTERFACE* out = g_Uefi.system->ConOut;
    out->EnableCursor(out, (shape & SHAPE_CURSOR_OFF) ? FALSE : TRUE);
}

void MachVideoSetCursorPos(uint8_t column, uint8_t row) {
    SIMPLE_TEXT_OUTPUT_INTERFACE* out = g_Uefi.system->ConOut;
    out->SetCursorPosition(out, column, row);
}

void MachBdaCursorPos(uint8_t* column, uint8_t* row) {
    const SIMPLE_TEXT_OUTPUT_MODE* mode = g_Uefi.system->ConOut->Mode;
    *column = uint8_t(mode->CursorColumn);
    *row = uint8_t(mode->CursorRow);
}
