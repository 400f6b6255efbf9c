// Records of the manufacturing log. The file is a DOS text file on every
// target: the line-end translation and the end-of-file mark are handled here
// over a binary stream, so the bytes in the file do not depend on what the C
// library of the target does with text streams.
#include <stdio.h>
#include <string.h>

#include "config/manufacturing_log.h"
#include "config/shared_file.h"
#include "console/console.h"
#include "machine/file_ops.h"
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

static const char WRITE_ERROR[] = "Error: Failed to write log to log file!!.\n";

[[noreturn]] static void Fail(const char* message) {
    printf("%s", message);
    EndProcess(1);
}

[[noreturn]] static void FailWithLog(FILE* file, const char* message) {
    fclose(file);
    Fail(message);
}

// Positions the file at its end, or on its last byte when that is an
// end-of-file mark, so that the next write replaces the mark. Returns the
// position, or -1; *mark tells whether a mark was there.
static long SeekEndBeforeMark(FILE* file, uint8_t* mark) {
    *mark = 0;
    if (fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = ftell(file);
    if (size <= 0) return size;
    uint8_t last = 0;
    if (fseek(file, size - 1, SEEK_SET) != 0 || fread(&last, 1, 1, file) != 1) return -1;
    *mark = last == END_OF_FILE_MARK;
    const long end = *mark ? size - 1 : size;
    return fseek(file, end, SEEK_SET) == 0 ? end : -1;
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

static FILE* OpenLog(void) {
    FILE* file = OpenSharedFile(LOG_FILE, "Error: Log file is in use by another station.\n");
    if (!file) {
        DebugPrint("Opening log file...Failed\n");
        Fail("Error: Failed to open log file.\n");
    }
    DebugPrint("Opening log file...OK\n");
    return file;
}

void CheckLogOpens(void) { fclose(OpenLog()); }  // nothing was written: the close has nothing to report

void AppendLog(const char* data, uint16_t length) {
    FILE* file = OpenLog();
    DebugPrint("Reset tvnlog.log to SEEK_END.\n");
    uint8_t mark = 0;
    const long end = SeekEndBeforeMark(file, &mark);
    if (end < 0) FailWithLog(file, "Error: Failed to set the log file pointer to the end!!\n");

    DebugPrint("Writing log to log file.\n");
    DebugPrint("Record[%s] Length[%d]\n", data, (int)length);
    char text[2 * LOG_RECORD_SIZE];  // room for a record made of line feeds only
    const unsigned textLength = ToDosText(data, length, text);
    // A record that stays in the stream's buffer is not in the log yet. One
    // cut short (a full disk, a size limit) is cut off again, mark restored,
    // so that the next station's record does not continue it.
    if (fwrite(text, 1, textLength, file) != textLength || fflush(file) != 0) {
        if (CutFile(file, end) && mark) fwrite(&END_OF_FILE_MARK, 1, 1, file);
        FailWithLog(file, WRITE_ERROR);
    }
    if (fclose(file) != 0) Fail(WRITE_ERROR);
}
