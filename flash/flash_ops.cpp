// The two bindings of the operation table: each kind's register slots with
// the common SPI operations; the go-bit poll both kinds' WaitCmdDone share.
#include "flash/flash_ops.h"

#include "flash/register_ops.h"
#include "flash/wait_until.h"
#include "platform/adapters.h"

uint8_t WaitGoBitClear(uint32_t goBit, uint32_t maxPolls) {
    return WaitUntil([goBit] { return !(g_CurAdapter->ops.ReadCtrl() & goBit); }, maxPolls, CMD_WAIT_FLOOR_MS);
}

void BindIoFlashOps(FlashOps* ops) {
    BindIoRegisterOps(ops);
    BindSpiOps(ops);
}

void BindMmioFlashOps(FlashOps* ops) {
    BindMmioRegisterOps(ops);
    BindSpiOps(ops);
}
