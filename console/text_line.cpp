// The one reading of text lines for every target.
#include "console/text_line.h"

#include <stdio.h>

static_assert(EOF == END_OF_BYTES);  // getc's end of input is the end of the bytes

unsigned ReadTextLine(const ByteSource* source, char* line, unsigned size) {
    unsigned n = 0;
    while (n + 1 < size) {
        int c = source->read(source->context);
        if (c == END_OF_BYTES) break;
        if (c == CTRL_Z) {
            source->putBack(c, source->context);
            break;
        }
        if (c == '\r') {
            const int next = source->read(source->context);
            if (next == '\n')
                c = '\n';
            else if (next != END_OF_BYTES)
                source->putBack(next, source->context);
        }
        line[n++] = char(c);
        if (c == '\n') break;
    }
    if (n > 0) line[n] = '\0';
    return n;
}

static int ReadStandardInput(void*) { return getc(stdin); }
static void PutBackStandardInput(int byte, void*) { ungetc(byte, stdin); }

const ByteSource g_StandardInput = {ReadStandardInput, PutBackStandardInput, 0};
