// Process end of the runtimes.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Ends the program with the status as its return code.
__attribute__((noreturn)) void exit(int status);

#ifdef __cplusplus
}
#endif
