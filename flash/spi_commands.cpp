// The SPI flash operations of slots 10-18: each is a sequence of controller
// commands built from the identified part's opcodes and run through the
// selected adapter's register slots.
#include <stdio.h>
#include <string.h>

#include "flash/register_ops.h"
#include "flash/spi_flash.h"
#include "flash/wait_until.h"
#include "platform/adapters.h"

// Looked up on every call, so the operations follow g_CurAdapter when it changes.
static FlashOps* Ops(void) { return &g_CurAdapter->ops; }

// Compose, start and await one controller command; 1 when it completed.
static uint8_t RunCommand(uint8_t opcode, uint8_t read, uint8_t length, uint32_t address) {
    FlashOps* ops = Ops();
    ops->IssueCmd(ops->ComposeCmd(opcode, read, length, address));
    return ops->WaitCmdDone(CMD_WAIT_COUNT);
}

// Tries every row with its own RDID opcode; a timeout only skips that row. The loop doesn't stop
// at a match, so if several rows match, the last one sets g_CurCmdSet and the result. Type 3
// returns 0x0301; no match returns 0 and leaves g_CurCmdSet alone. The other operations take their
// opcodes from that set, so this must run first.
uint16_t SPI_Identify(void) {
    uint16_t result = 0;
    for (unsigned i = 0; i < CHIP_TABLE_ROWS; ++i) {
        const ChipTableRow* row = &g_ChipTable[i];
        if (!RunCommand(row->cmds.RDID, 1, 2, 0)) {
            printf("SPI_Identify timeout.\n");
            continue;
        }
        if ((Ops()->ReadDataReg() & 0xFFFF) == row->identifier) {
            memcpy(&g_CurCmdSet, &row->cmds, sizeof g_CurCmdSet);
            result = uint16_t(row->type << 8 | 1);
        }
    }
    return result;
}

uint8_t SPI_ReadSR(uint8_t* status) {
    if (!RunCommand(g_CurCmdSet.RDSR, 1, 1, NO_ADDRESS)) {
        printf("Failed to SPI_ReadSR\n");
        return 0;
    }
    *status = uint8_t(Ops()->ReadDataReg());
    return 1;
}

uint8_t SPI_PollSR(uint8_t mask, uint8_t value, uint32_t maxPolls) {
    const auto statusIs = [mask, value] {
        uint8_t status;
        return Ops()->SPI_ReadSR(&status) && (status & mask) == value;
    };
    if (WaitUntil(statusIs, maxPolls, SR_POLL_FLOOR_MS)) return 1;
    printf("Failed to SPI_PollSR\n");
    return 0;
}

uint8_t SPI_WriteEN(void) {
    if (RunCommand(g_CurCmdSet.WREN, 0, 0, NO_ADDRESS) &&
        Ops()->SPI_PollSR(SR_BUSY | SR_WRITE_LATCH, SR_WRITE_LATCH, SR_POLL_COUNT))
        return 1;
    printf("Failed to SPI_WriteEN\n");
    return 0;
}

uint8_t SPI_WriteSR(uint8_t value) {
    FlashOps* ops = Ops();
    uint32_t command = ops->ComposeCmd(g_CurCmdSet.WRSR, 0, 1, NO_ADDRESS);
    ops->WriteDataReg(value);
    ops->IssueCmd(command);
    if (ops->WaitCmdDone(CMD_WAIT_COUNT) && ops->SPI_PollSR(SR_BUSY, 0, SR_POLL_COUNT)) return 1;
    printf("Failed to SPI_WriteSR\n");
    return 0;
}

uint8_t SPI_UnProtected(void) {
    FlashOps* ops = Ops();
    uint8_t status;
    if (!ops->SPI_ReadSR(&status)) return 0;
    // Status 0x0C meets mask 0x8C and gets cleared; 0x02 does not, so the caller's latch stays
    // set.
    if ((status & SR_PROTECT_MASK) == 0) return 1;
    printf("SPI_UnProtected: status = 0x%X\n", status);
    if (!ops->SPI_WriteSR(0x00)) return 0;
    // The chip drops the latch after a status write, so the program or erase that follows needs it
    // set again.
    return ops->SPI_WriteEN();
}

uint8_t SPI_Read(uint32_t address, uint8_t* buffer, uint8_t length) {
    if (!RunCommand(g_CurCmdSet.READ, 1, length, address)) {
        printf("Failed to SPI_Read\n");
        return 0;
    }
    // The register holds four bytes, first one lowest: 0x44332211 with length 4 stores 11 22 33
    // 44.
    uint32_t data = Ops()->ReadDataReg();
    for (uint8_t i = 0; i < length; ++i) {
        buffer[i] = uint8_t(data);
        data >>= 8;
    }
    return 1;
}

// Write enable and protection test first; the program itself takes all four
// buffer bytes into the data register and lets the length limit the transfer.
uint8_t SPI_Write(uint32_t address, const uint8_t* buffer, uint8_t length) {
    FlashOps* ops = Ops();
    if (!ops->SPI_WriteEN()) return 0;
    if (!ops->SPI_UnProtected()) return 0;
    ops->WriteDataReg(uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 |
                      uint32_t(buffer[3]) << 24);
    if (RunCommand(g_CurCmdSet.PP, 0, length, address) && ops->SPI_PollSR(SR_BUSY, 0, SR_POLL_COUNT)) return 1;
    printf("Failed to SPI_Write\n");
    return 0;
}

uint8_t SPI_SecErase(uint32_t address) {
    FlashOps* ops = Ops();
    if (!ops->SPI_WriteEN()) return 0;
    if (!ops->SPI_UnProtected()) return 0;
    if (RunCommand(g_CurCmdSet.SE, 0, 0, address) && ops->SPI_PollSR(SR_BUSY, 0, SR_POLL_COUNT)) return 1;
    printf("Failed to SPI_SecErase\n");
    return 0;
}

// The operations call one another through these slots, so rebinding one also changes its callers.
void BindSpiOps(FlashOps* ops) {
    ops->SPI_Identify = SPI_Identify;
    ops->SPI_ReadSR = SPI_ReadSR;
    ops->SPI_PollSR = SPI_PollSR;
    ops->SPI_WriteEN = SPI_WriteEN;
    ops->SPI_WriteSR = SPI_WriteSR;
    ops->SPI_UnProtected = SPI_UnProtected;
    ops->SPI_Read = SPI_Read;
    ops->SPI_Write = SPI_Write;
    ops->SPI_SecErase = SPI_SecErase;
}
