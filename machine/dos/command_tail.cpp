/*
 * Compacts the words within the text itself: one index reads, the other writes at or behind it, so
 * dropped quotes and blanks never cost unread characters.
 */
#include "machine/dos/command_tail.h"

static bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

int SplitCommandTail(char* text, int length, char** words, int maxWords) {
    int count = 0;
    int in = 0;
    int out = 0;
    for (;;) {
        while (in < length && IsSeparator(text[in])) ++in;
        if (in >= length || text[in] == '\r' || text[in] == 0 || count == maxWords) break;
        char* word = text + out;
        bool quoted = false;
        // A quote may open mid-word: a"b c"d becomes ab cd. An unclosed one runs to the end of the
        // tail.
        while (in < length && text[in] != '\r' && text[in] != 0 && (quoted || !IsSeparator(text[in]))) {
            if (text[in] == '"')
                quoted = !quoted;
            else
                text[out++] = text[in];
            ++in;
        }
        // Saved first, because the terminator may overwrite this character.
        const char stop = in < length ? text[in] : 0;
        // The terminator may land on the separator just read: out never passes in.
        text[out++] = 0;
        words[count++] = word;
        if (!IsSeparator(stop)) break;
        ++in;
    }
    return count;
}
