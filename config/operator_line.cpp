// Reads an operator's line and judges its length without its line end, so a
// last line without a line feed and a line ended by CR LF count alike.
#include <stdio.h>
#include <string.h>

#include "config/operator_line.h"
#include "console/console.h"

uint8_t ReadOperatorLine(char* line, int* length) {
    memset(line, 0, OPERATOR_LINE_SIZE);
    const char* read = fgets(line, OPERATOR_LINE_SIZE, stdin);
    DebugPrint("%s", line);
    if (!read) return 0;
    if (line[0] == '\0') {
        *length = -1;
        return 1;
    }
    size_t n = strlen(line);
    if (n > 0 && line[n - 1] == '\n') {
        line[--n] = '\0';
        if (n > 0 && line[n - 1] == '\r') line[--n] = '\0';
    }
    *length = (int)n;
    return 1;
}
