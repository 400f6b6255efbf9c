// The operator's answer to a yes/no question printed by the caller.
#include "console/console.h"
#include "console/text_line.h"

uint8_t AskYesNo(void) {
    char answer[128];
    if (!ReadTextLine(&g_StandardInput, answer, sizeof answer)) return 0;  // end of input is no
    return answer[0] == 'y' || answer[0] == 'Y';
}
