// The per-adapter operation table. Slots 0-9 reach one controller kind's
// registers; slots 10-18 are the SPI flash operations, the same for both kinds.
#pragma once

#include <stdint.h>

const uint32_t NO_ADDRESS = 0xFFFFFFFFu;  // command without an address phase
const uint32_t CMD_WAIT_COUNT = 1000000;  // control reads per controller command
const uint32_t SR_POLL_COUNT = 500000;    // status reads per status poll

// A count of reads lasts as long as the machine takes for them, which on a
// fast machine is shorter than a part may take. So a wait goes on after its
// count is used up until a floor time has passed as well (flash/wait_until.h).
//
// A controller command sends at most 8 bytes; at the slowest SPI clock of the
// supported controllers (1 MHz) that is 64 us. The floor is far above it and
// above two ticks of the coarsest clock (DOS, 55 ms a tick).
const uint32_t CMD_WAIT_FLOOR_MS = 200;
// A status poll does not know what it waits for (a status write, a program or
// a sector erase), so it waits at least for the longest of them: the slowest
// supported part's maximum sector erase (3 s, the AT25F2048), doubled for
// parts at the edge of their temperature range and for a calibrated clock
// that runs fast.
const uint32_t SR_POLL_FLOOR_MS = 6000;

struct FlashOps {
    // 0-9: register access and controller commands, bound per adapter kind
    uint32_t (*ReadCtrl)(void);
    void (*WriteCtrl)(uint32_t value);
    uint32_t (*ReadCmdReg)(void);
    void (*WriteCmdReg)(uint32_t value);
    void (*WriteAddrReg)(uint32_t address);
    uint32_t (*ReadDataReg)(void);
    void (*WriteDataReg)(uint32_t value);
    uint32_t (*ComposeCmd)(uint8_t opcode, uint8_t read, uint8_t length, uint32_t address);
    uint8_t (*IssueCmd)(uint32_t command);
    uint8_t (*WaitCmdDone)(uint32_t maxPolls);
    // 10-18: SPI flash operations
    uint16_t (*SPI_Identify)(void);
    uint8_t (*SPI_ReadSR)(uint8_t* status);
    uint8_t (*SPI_PollSR)(uint8_t mask, uint8_t value, uint32_t maxPolls);
    uint8_t (*SPI_WriteEN)(void);
    uint8_t (*SPI_WriteSR)(uint8_t value);
    uint8_t (*SPI_UnProtected)(void);
    uint8_t (*SPI_Read)(uint32_t address, uint8_t* buffer, uint8_t length);
    uint8_t (*SPI_Write)(uint32_t address, const uint8_t* buffer, uint8_t length);
    uint8_t (*SPI_SecErase)(uint32_t address);
};

// Fill all 19 slots with the bindings of one adapter kind.
void BindIoFlashOps(FlashOps* ops);
void BindMmioFlashOps(FlashOps* ops);
