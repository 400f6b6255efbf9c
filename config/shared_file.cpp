/*
 * Repeats an exclusive open while the result is neither opened nor failed, waiting between
 * attempts; after the last one it prints the message and exits without another wait.
 */
#include "config/shared_file.h"

#include "machine/exclusive_file.h"
#include "platform/a20_gate.h"

FILE* OpenSharedFile(const char* name, const char* inUseMessage) {
    for (unsigned attempt = 1;; ++attempt) {
        FILE* file = NULL;
        const ExclusiveOpen result = OpenExclusive(name, &file);
        if (result == EXCLUSIVE_OPENED) return file;
        if (result == EXCLUSIVE_FAILED) return NULL;
        if (attempt == SHARED_FILE_ATTEMPTS) break;
        WaitBeforeRetry();
    }
    printf("%s", inUseMessage);
    EndProcess(1);
}
