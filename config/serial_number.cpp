// /m: the default block, the operator's serial number and the next SAS
// address, committed and logged.
#include <stdio.h>
#include <string.h>

#include "config/config_block.h"
#include "config/config_ops.h"
#include "config/manufacturing_log.h"
#include "config/operator_line.h"
#include "config/sas_address.h"
#include "console/console.h"
#include "flash/flash_range.h"

static void PrintLengthError(int length) { printf("Error: Invalid length of serial# [%d]!!\n", length); }

// Reads the serial number into line (zero-terminated); prints the length
// error and returns 0 when the line is not exactly SERIAL_NUM_WIDTH characters.
static uint8_t ReadSerialNumber(char* line) {
    printf("New Serial Number: ");
    int length = 0;
    // End of input gets the same refusal as a wrong length, reported as 0.
    if (!ReadOperatorLine(line, &length)) {
        DebugPrint("serial# == [null].\n");
        PrintLengthError(0);
        return 0;
    }
    // A line that begins with a zero byte arrives as -1 and is refused here too.
    if (length != (int)SERIAL_NUM_WIDTH) {
        DebugPrint("Invalid length of serial# [%d] bytes.\n", length);
        PrintLengthError(length);
        return 0;
    }
    DebugPrint("Serial# [%s], length[%d].\n", line, length);
    return 1;
}

uint8_t UpdateSerialNumber(void) {
    if (!UpdateConfigBlock(1)) return 0;
    ConfigBlock block;
    if (!ReadRom(CONFIG_OFFSET, block, CONFIG_BLOCK_SIZE)) return 0;

    char serial[OPERATOR_LINE_SIZE];
    if (!ReadSerialNumber(serial)) return 0;
    printf("Are you sure to update serial# [y|n]? ");
    if (!AskYesNo()) return 0;
    memcpy(block + SERIAL_NUM_OFFSET, serial, SERIAL_NUM_WIDTH);

    uint8_t mac[8];
    memset(mac, 0, sizeof mac);
    // An address handed out without its record would be lost to the line's bookkeeping.
    CheckLogOpens();
    createMac(mac, MAC_ADDRESS_SIZE);
    uint8_t sas[SAS_ADDRESS_SIZE];
    if (MakeSasAddress(sas, mac))
        for (unsigned k = 0; k < SAS_ADDR_SLOTS; ++k) memcpy(block + SAS_ADDR_OFFSET + SAS_ADDR_WIDTH * k, sas, SAS_ADDR_WIDTH);

    if (!CommitConfigBlock(block)) return 0;

    char logText[256];
    memset(logText, 0, sizeof logText);
    snprintf(logText, sizeof logText, "%s (%02X-%02X-%02X-%02X-%02X-%02X)", serial, mac[0], mac[1], mac[2], mac[3],
             mac[4], mac[5]);
    WriteLogRecord(logText);
    printf("OK\n");
    return 1;
}
