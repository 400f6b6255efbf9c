// The log "tvnlog.log" over any byte string: a record, stamped with any date
// and time the clock may give, is appended to whatever the file holds, in
// place of an end-of-file mark at its end, with every line feed stored as
// CR LF; nothing before it changes. Input: the clock, the caller's text (at
// most 484 characters), then the file's bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <string>

#include "config/manufacturing_log.h"
#include "fuzz/file_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterScratchDirectory();
    FuzzedDataProvider input(data, size);
    g_FuzzDate = {input.ConsumeIntegralInRange<uint16_t>(1980, 2099), input.ConsumeIntegralInRange<uint8_t>(1, 12),
                  input.ConsumeIntegralInRange<uint8_t>(1, 31), input.ConsumeIntegralInRange<uint8_t>(0, 6)};
    g_FuzzTime = {input.ConsumeIntegralInRange<uint8_t>(0, 23), input.ConsumeIntegralInRange<uint8_t>(0, 59),
                  input.ConsumeIntegralInRange<uint8_t>(0, 59), input.ConsumeIntegralInRange<uint8_t>(0, 99)};
    std::string text = input.ConsumeRandomLengthString(LOG_TEXT_MAX);
    text = text.c_str();  // the caller's text ends at its first zero byte
    const FileBytes file = input.ConsumeRemainingBytesAsString();
    WriteScratchFile("tvnlog.log", file);

    const OperationEnd end = RunOperation([&] { WriteLogRecord(text.c_str()); });

    const MachDate& d = g_FuzzDate;
    const MachTime& t = g_FuzzTime;
    const unsigned check =
        (d.year + d.month + d.day + d.dayOfWeek + t.hour + t.minute + t.second + t.hundredths + LOG_CHECK_BASE) &
        0xFFFF;
    char record[LOG_RECORD_SIZE + 32];
    std::snprintf(record, sizeof record, "%d%02d%02d%02d%02d%02d%02d%03d_%s_%x\r\n", d.year, d.month, d.day,
                  d.dayOfWeek, t.hour, t.minute, t.second, t.hundredths, text.c_str(), check);
    FileBytes kept = file;
    if (!kept.empty() && kept.back() == 0x1A) kept.pop_back();
    Require(!end.ended && end.out.empty());
    Require(ReadScratchFile("tvnlog.log") == kept + DosText(record));
    return 0;
}
