// A percentage rewritten in place behind the command's opening line, with the
// cursor hidden while it runs.
#include <stdio.h>

#include "console/console.h"

void ProgressBegin(ProgressLine* line) {
    line->savedShape = SetCursorShape(CURSOR_HIDDEN);
    GetCursorPos(&line->column, &line->row);
}

void ProgressShow(ProgressLine* line, double percent) {
    SetCursorPos(line->column, line->row);
    printf("%3.0lf %%", percent);
}

void ProgressEnd(ProgressLine* line) { SetCursorShape(line->savedShape); }
