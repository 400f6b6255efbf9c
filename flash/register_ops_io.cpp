// Register slots of the I/O-kind controller: control, command and data
// registers in port space at the selected adapter's base.
#include "flash/register_ops.h"
#include "platform/adapters.h"
#include "platform/phys_window.h"

// The base is looked up on each access, so the same functions serve whichever adapter is current.
static uint32_t IoPort(uint32_t offset) { return g_CurAdapter->baseAddress + offset; }

static uint32_t IoReadCtrl(void) { return InPortD(IoPort(IO_CTRL_REG)); }
static void IoWriteCtrl(uint32_t value) { OutPortD(IoPort(IO_CTRL_REG), value); }
static uint32_t IoReadCmdReg(void) { return InPortD(IoPort(IO_CMD_REG)); }
static void IoWriteCmdReg(uint32_t value) { OutPortD(IoPort(IO_CMD_REG), value); }
static void IoWriteAddrReg(uint32_t) {}  // the address travels in the command word
static uint32_t IoReadDataReg(void) { return InPortD(IoPort(IO_DATA_REG)); }
static void IoWriteDataReg(uint32_t value) { OutPortD(IoPort(IO_DATA_REG), value); }

// opcode 31:24, read 23, address phase 22, length 21:19, address 17:0.
static uint32_t IoComposeCmd(uint8_t opcode, uint8_t read, uint8_t length, uint32_t address) {
    // Length has three bits, so above 7 it would spill into the address-phase bit. Reading 4 bytes
    // at 0x3FF00 with opcode 0x03 gives 0x03E3FF00.
    uint32_t word = uint32_t(opcode) << 24 | uint32_t(length) << 19;
    if (read) word |= 0x00800000;
    // NO_ADDRESS is tested before masking, since masked it would become the valid address 0x3FFFF.
    if (address != NO_ADDRESS) word |= 0x00400000 | (address & FLASH_ADDRESS_MASK);
    return word;
}

static uint8_t IoIssueCmd(uint32_t command) {
    FlashOps* ops = &g_CurAdapter->ops;
    ops->WriteCtrl(IO_CTRL_BIT29);
    ops->WriteCmdReg(command);
    // The go bit comes last, once the command word is in place; bit 29 is repeated because the
    // write covers the whole register. The 1 returned means issued, not finished: WaitCmdDone
    // tells that.
    ops->WriteCtrl(IO_CTRL_BIT29 | IO_CTRL_GO);
    ops->ReadCtrl();
    return 1;
}

static uint8_t IoWaitCmdDone(uint32_t maxPolls) { return WaitGoBitClear(IO_CTRL_GO, maxPolls); }

void BindIoRegisterOps(FlashOps* ops) {
    ops->ReadCtrl = IoReadCtrl;
    ops->WriteCtrl = IoWriteCtrl;
    ops->ReadCmdReg = IoReadCmdReg;
    ops->WriteCmdReg = IoWriteCmdReg;
    ops->WriteAddrReg = IoWriteAddrReg;
    ops->ReadDataReg = IoReadDataReg;
    ops->WriteDataReg = IoWriteDataReg;
    ops->ComposeCmd = IoComposeCmd;
    ops->IssueCmd = IoIssueCmd;
    ops->WaitCmdDone = IoWaitCmdDone;
}
