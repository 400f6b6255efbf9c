/*
 * Packs the converted words one after another, zeros included, into one static buffer and points a
 * static argv at them, so a second call overwrites the first one's result.
 */
#include "machine/uefi/uefi_arguments.h"

#include "machine/uefi/ucs2.h"

namespace {

const UINTN MAX_WORDS = 64;
const size_t TEXT_SIZE = 2048;

char g_ProgramName[] = "TVNPROG";
char g_Refused[] = "";
char g_Text[TEXT_SIZE];
char* g_Words[1 + MAX_WORDS + 1];

}  // namespace

int ConvertArguments(const CHAR16* const* words, UINTN count, char*** argv) {
    *argv = g_Words;
    g_Words[0] = g_ProgramName;
    size_t used = 0;
    for (UINTN i = 1; i < count; ++i) {
        // A full buffer leaves size 0, which Ucs2ToAscii refuses before writing.
        if (i > MAX_WORDS || !Ucs2ToAscii(words[i], g_Text + used, TEXT_SIZE - used)) {
            g_Words[1] = g_Refused;
            g_Words[2] = nullptr;
            return 2;
        }
        g_Words[i] = g_Text + used;
        while (g_Text[used]) ++used;
        ++used;
    }
    const int argc = count ? int(count) : 1;
    g_Words[argc] = nullptr;
    return argc;
}
