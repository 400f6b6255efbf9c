// The two bindings of the operation table: each kind's register slots with
// the common SPI operations; the go-bit poll both kinds' WaitCmdDone share.
#include "flash/flash_ops.h"

#include "flash/register_ops.h"
#include "machine/machine.h"
#include "platform/adapters.h"

uint8_t WaitGoBitClear(uint32_t goBit, uint32_t maxPolls) {
    MachStopwatch watch;
    MachStopwatchStart(&watch);
    for (uint32_t i = 0; i < maxPolls || !MachStopwatchPassed(&watch, CMD_WAIT_FLOOR_MS); ++i)
        if (!(g_CurAdapter->ops.ReadCtrl() & goBit)) return 1;
    return 0;
}

void BindIoFlashOps(FlashOps* ops) {
    BindIoRegisterOps(ops);
    BindSpiOps(ops);
}

void BindMmioFlashOps(FlashOps* ops) {
    BindMmioRegisterOps(ops);
    BindSpiOps(ops);
}
