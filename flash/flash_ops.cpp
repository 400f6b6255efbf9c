// The two bindings of the operation table: each kind's register slots with
// the common SPI operations.
#include "flash/flash_ops.h"

#include "flash/register_ops.h"

void BindIoFlashOps(FlashOps* ops) {
    BindIoRegisterOps(ops);
    BindSpiOps(ops);
}

void BindMmioFlashOps(FlashOps* ops) {
    BindMmioRegisterOps(ops);
    BindSpiOps(ops);
}
