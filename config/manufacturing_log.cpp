// Records of the manufacturing log. The file is a DOS text file on every
// target: the line-end translation and the end-of-file mark are handled here
// over a binary stream, so the bytes in the file do not depend on what the C
// library of the target does with text streams.
#include <stdio.h>
#include <string.h>

#include "config/manufacturing_log.h"
#include "config/shared_file.h"
#include "console/console.h"
#include "machine/machine.h"
#include "platform/a20_gate.h"

static const char LOG_FILE[] = "tvnlog.log";
const uint8_t END_OF_FILE_MARK = 0x1A;

void WriteLogRecord(const char* text) {
    char record[LOG_RECORD_SIZE];
    memset(record, 0, sizeof record);
    MachDate date;
    MachTime time;
    MachGetDate(&date);
    MachGetTime(&time);
    const uint16_t check = uint16_t(date.year + date.month + date.day + date.dayOfWeek + time.hour + time.minute +
                                    time.second + time.hundredths + LOG_CHECK_BASE);
    snprintf(record, sizeof record, "%d%02d%02d%02d%02d%02d%02d%03d_%s_%x\r\n", (int)date.year, (int)date.month,
             (int)date.day, (int)date.dayOfWeek, (int)time.hour, (int)time.minute, (int)time.second,
             (int)time.hundredths, text, (unsigned)check);
    AppendLog(record, (uint16_t)strlen(record));
}

[[noreturn]] static void FailWithLog(FILE* file, const char* message) {
    printf("%s", message);
    fclose(file);
    EndProcess(1);
}

// Positions the file at its end, or on its last byte when that is an
// end-of-file mark, so that the next write replaces the mark.
static uint8_t SeekEndBeforeMark(FILE* file) {
    if (fseek(file, 0, SEEK_END) != 0) return 0;
    const long size = ftell(file);
    if (size < 0) return 0;
    if (size == 0) return 1;
    uint8_t last = 0;
    if (fseek(file, size - 1, SEEK_SET) != 0 || fread(&last, 1, 1, file) != 1) return 0;
    return fseek(file, last == END_OF_FILE_MARK ? size - 1 : size, SEEK_SET) == 0;
}

// Every line feed becomes CR LF, as a DOS text stream writes it.
static unsigned ToDosText(const char* data, uint16_t length, char* out) {
    unsigned n = 0;
    for (uint16_t i = 0; i < length; ++i) {
        if (data[i] == '\n') out[n++] = '\r';
        out[n++] = data[i];
    }
    return n;
}

void AppendLog(const char* data, uint16_t length) {
    FILE* file = OpenSharedFile(LOG_FILE, "Error: Log file is in use by another station.\n");
    if (!file) {
        DebugPrint("Opening log file...Failed\n");
        printf("Error: Failed to open log file.\n");
        EndProcess(1);
    }
    DebugPrint("Opening log file...OK\n");

    DebugPrint("Reset tvnlog.log to SEEK_END.\n");
    if (!SeekEndBeforeMark(file)) FailWithLog(file, "Error: Failed to set the log file pointer to the end!!\n");

    DebugPrint("Writing log to log file.\n");
    DebugPrint("Record[%s] Length[%d]\n", data, (int)length);
    char text[2 * LOG_RECORD_SIZE];  // room for a record made of line feeds only
    const unsigned textLength = ToDosText(data, length, text);
    // A record that stays in the stream's buffer is not in the log yet.
    if (fwrite(text, 1, textLength, file) != textLength || fflush(file) != 0)
        FailWithLog(file, "Error: Failed to write log to log file!!.\n");
    fclose(file);
}
