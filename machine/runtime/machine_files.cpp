// DOS and UEFI programs run on the machine itself: no file is its hardware.
#include "machine/file_ops.h"

uint8_t IsMachineFile(const char*) { return 0; }
