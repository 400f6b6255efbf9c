// Process end of the DOS runtime.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Ends the program with the status as its return code (INT 21h, 4Ch).
__attribute__((noreturn)) void exit(int status);

#ifdef __cplusplus
}
#endif
