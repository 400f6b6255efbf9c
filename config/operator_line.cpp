// Reads an operator's line by the text rule of every target and judges its
// length without its line end, so a last line without a line feed and a line
// ended by CR LF count alike.
#include <string.h>

#include "config/operator_line.h"
#include "console/console.h"

uint8_t ReadOperatorLineFrom(const ByteSource* source, char* line, int* length) {
    memset(line, 0, OPERATOR_LINE_SIZE);
    const unsigned read = ReadTextLine(source, line, OPERATOR_LINE_SIZE);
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

uint8_t ReadOperatorLine(char* line, int* length) { return ReadOperatorLineFrom(&g_StandardInput, line, length); }
