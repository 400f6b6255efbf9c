// The operator's answer to a yes/no question printed by the caller.
#include <stdio.h>

#include "console/console.h"

uint8_t AskYesNo(void) {
    char answer[128];
    if (!fgets(answer, sizeof answer, stdin)) return 0;  // end of input is no
    return answer[0] == 'y' || answer[0] == 'Y';
}
