// The trace channel: callers keep their trace points, nothing reaches the user.
#include "console/console.h"

void DebugPrint(const char* format, ...) { (void)format; }
