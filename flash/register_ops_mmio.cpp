// Register slots of the memory-kind controller: four registers in physical
// memory at the selected adapter's base, each access one window round trip.
#include "flash/register_ops.h"
#include "platform/adapters.h"
#include "platform/phys_window.h"

static uint32_t MmRead(uint32_t offset) {
    g_PhysBase = g_CurAdapter->baseAddress;
    return PhysReadD(offset);
}

static void MmWrite(uint32_t offset, uint32_t value) {
    g_PhysBase = g_CurAdapter->baseAddress;
    PhysWriteD(offset, value);
}

static uint32_t MmReadCtrl(void) { return MmRead(MM_CTRL_REG); }
static void MmWriteCtrl(uint32_t value) { MmWrite(MM_CTRL_REG, value); }
static uint32_t MmReadCmdReg(void) { return 0xFFFFFFFFu; }  // the command word goes to the control register
static void MmWriteCmdReg(uint32_t) {}
static void MmWriteAddrReg(uint32_t address) { MmWrite(MM_ADDR_REG, address); }
static uint32_t MmReadDataReg(void) { return MmRead(MM_RDATA_REG); }
static void MmWriteDataReg(uint32_t value) { MmWrite(MM_WDATA_REG, value); }

// opcode 15:8, length 7:4, read 2, address phase 1; the address itself goes
// to the address register now, at composition.
static uint32_t MmComposeCmd(uint8_t opcode, uint8_t read, uint8_t length, uint32_t address) {
    uint32_t word = uint32_t(opcode) << 8 | uint32_t(length) << 4;
    if (read) word |= 0x04;
    if (address != NO_ADDRESS) {
        g_CurAdapter->ops.WriteAddrReg(address & FLASH_ADDRESS_MASK);
        word |= 0x02;
    }
    return word;
}

static uint8_t MmIssueCmd(uint32_t command) {
    FlashOps* ops = &g_CurAdapter->ops;
    ops->WriteCtrl(command | MM_CTRL_GO);
    ops->ReadCtrl();
    return 1;
}

static uint8_t MmWaitCmdDone(uint32_t maxPolls) { return WaitGoBitClear(MM_CTRL_GO, maxPolls); }

void BindMmioRegisterOps(FlashOps* ops) {
    ops->ReadCtrl = MmReadCtrl;
    ops->WriteCtrl = MmWriteCtrl;
    ops->ReadCmdReg = MmReadCmdReg;
    ops->WriteCmdReg = MmWriteCmdReg;
    ops->WriteAddrReg = MmWriteAddrReg;
    ops->ReadDataReg = MmReadDataReg;
    ops->WriteDataReg = MmWriteDataReg;
    ops->ComposeCmd = MmComposeCmd;
    ops->IssueCmd = MmIssueCmd;
    ops->WaitCmdDone = MmWaitCmdDone;
}
