// Exclusive opens under UEFI: the firmware's file protocol knows no sharing,
// and the volumes it reaches (a stick, a disk) have no second station on them,
// so an open for update is already alone and is never in use.
#include "machine/exclusive_file.h"
#include "machine/runtime/system_calls.h"
#include "machine/uefi/uefi_services.h"

SysHandle SysOpenExclusive(const char* name, uint8_t* inUse) {
    *inUse = 0;
    return SysOpen(name, SYS_OPEN_UPDATE);
}

void WaitBeforeRetry(void) { g_Uefi.boot->Stall(55000); }  // microseconds: one PC clock tick
