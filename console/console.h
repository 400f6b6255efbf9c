// Console services shared by the commands: progress line, hex dump, yes/no
// question, cursor primitives and the trace channel.
#pragma once

#include <stdint.h>

const uint16_t CURSOR_HIDDEN = 0x2020;

struct ProgressLine {
    uint16_t savedShape;  // cursor shape found when the line began
    uint8_t column;       // where every percentage is printed
    uint8_t row;
};

void DebugPrint(const char* format, ...);
void HexDump(const uint8_t* data, uint32_t len);

uint16_t SetCursorShape(uint16_t shape);  // returns the shape in force before
void SetCursorPos(uint8_t column, uint8_t row);
void GetCursorPos(uint8_t* column, uint8_t* row);

uint8_t AskYesNo(void);  // 1 for yes

void ProgressBegin(ProgressLine* line);
void ProgressShow(ProgressLine* line, double percent);
void ProgressEnd(ProgressLine* line);
