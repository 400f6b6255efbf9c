// Allocation of the next address from "tvnmac" (14 raw bytes: the last
// address handed out, a separator, the limit address, one unused byte) and
// the SAS address made from it.
#include <stdio.h>
#include <string.h>

#include "config/manufacturing_log.h"
#include "config/sas_address.h"
#include "config/shared_file.h"
#include "console/console.h"
#include "platform/a20_gate.h"

static const char ADDRESS_FILE[] = "tvnmac";
const unsigned ADDRESS_FILE_SIZE = 14;
const unsigned ADDRESS_RECORD_SIZE = 7;  // the new address and the separator
const uint8_t MISSING_BYTE = 0x1A;       // what a byte beyond the file's end counts as
static const char LIMIT_ERROR[] = "Error: MAC address exceeds the Limit\n";
static const char READ_ERROR[] = "Error: Failed to read the MAC address from tvnmac!!\n";
static const char WRITE_ERROR[] = "Error: Failed to write the MAC address back to tvnmac!!\n";

[[noreturn]] static void Fail(const char* message) {
    printf("%s", message);
    EndProcess(1);
}

[[noreturn]] static void FailWithFile(FILE* file, const char* message) {
    fclose(file);
    Fail(message);
}

static void SeekOrFail(FILE* file, long offset) {
    if (fseek(file, offset, SEEK_SET) != 0)
        FailWithFile(file, "Error: Failed to set the file pointer to beginning!!\n");
}

static uint32_t Sequence(const uint8_t* bytes) {
    return (uint32_t)bytes[0] << 16 | (uint32_t)bytes[1] << 8 | bytes[2];
}

static void TraceAddress(const char* format, const uint8_t* a) {
    DebugPrint(format, a[0], a[1], a[2], a[3], a[4], a[5]);
}

void createMac(uint8_t* mac, uint8_t length) {
    DebugPrint("Enter createMac(...)\n");
    // Alone from here to the close: a station that read the same last
    // address would hand it out a second time.
    FILE* file = OpenSharedFile(ADDRESS_FILE, "Error: tvnmac file is in use by another station.\n");
    if (!file) {
        DebugPrint("Opening tvnmac...Failed\n");
        Fail("Error: Failed to open tvnmac file.\n");
    }
    DebugPrint("Opening tvnmac...OK\n");

    uint8_t bytes[ADDRESS_FILE_SIZE];
    memset(bytes, MISSING_BYTE, sizeof bytes);
    DebugPrint("Reset tvnmac to SEEK_SET.\n");
    SeekOrFail(file, 0);
    DebugPrint("Reading MAC from tvnmac.\n");
    for (unsigned i = 0; i < ADDRESS_FILE_SIZE; ++i) {
        if (fread(&bytes[i], 1, 1, file) != 1) {
            // Only the end of the file stands for missing bytes; a failed read
            // would hand out an address from bytes nobody wrote.
            if (ferror(file)) FailWithFile(file, READ_ERROR);
            bytes[i] = MISSING_BYTE;
            SeekOrFail(file, (long)(i + 1));
        }
    }

    TraceAddress("MAC[Before] = %02x-%02x-%02x-%02x-%02x-%02x\n", bytes);
    const uint32_t dwCurrentMAC = Sequence(bytes + 3) + 1;
    DebugPrint("dwCurrentMAC = %lX\n", (unsigned long)dwCurrentMAC);
    TraceAddress("MAC Limit = %02x-%02x-%02x-%02x-%02x-%02x\n", bytes + 7);
    const uint32_t dwCurrentLimit = Sequence(bytes + 10);
    DebugPrint("dwCurrentLimit = %lX\n", (unsigned long)dwCurrentLimit);
    if (dwCurrentLimit < dwCurrentMAC) {
        DebugPrint("Current MAC > CurrentLimit\n");
        printf("%s", LIMIT_ERROR);
        WriteLogRecord(LIMIT_ERROR);
        fclose(file);
        EndProcess(1);
    }

    uint8_t record[ADDRESS_RECORD_SIZE];
    memcpy(record, bytes, 3);
    record[3] = uint8_t(dwCurrentMAC >> 16);
    record[4] = uint8_t(dwCurrentMAC >> 8);
    record[5] = uint8_t(dwCurrentMAC);
    record[6] = 0x00;
    SeekOrFail(file, 0);
    // The address counts as recorded only once the file system has taken it
    // (a redirector reports its write-behind at the close): handing it out
    // unrecorded would hand it out twice.
    if (fwrite(record, 1, ADDRESS_RECORD_SIZE, file) != ADDRESS_RECORD_SIZE || fflush(file) != 0)
        FailWithFile(file, WRITE_ERROR);
    if (fclose(file) != 0) Fail(WRITE_ERROR);

    memcpy(mac, record, length);
    printf("MAC Address = %02x-%02x-%02x-%02x-%02x-%02x\n", record[0], record[1], record[2], record[3], record[4],
           record[5]);
    TraceAddress("MAC[After] = %02x-%02x-%02x-%02x-%02x-%02x\n", record);
    DebugPrint("Leave createMac(...)\n");
}

uint8_t MakeSasAddress(uint8_t* sas, const uint8_t* mac) {
    sas[0] = uint8_t(0x50 | mac[0] >> 4);
    for (unsigned k = 1; k < MAC_ADDRESS_SIZE; ++k) sas[k] = uint8_t(mac[k - 1] << 4 | mac[k] >> 4);
    sas[6] = uint8_t(mac[5] << 4);
    sas[7] = 0x00;
    return 1;
}
