// tvnline's log reader over any bytes and over logs it must read whole.
// First byte even: the bytes as they are; read in one piece and in pieces of
// any sizes, they give the same records. First byte odd: a log of records as
// /m writes them (date, time, serial number, address, check value), with any
// of a torn record, NUL fill, a blank line or a stray ^Z between them, maybe
// converted to CR LF line ends: every record written is read back, in order,
// with its serial number and address, and nothing between them passes for a
// record.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/require.h"
#include "tools/tvnline/log_reader.h"

namespace {

using tvnline::LogReader;
using tvnline::LogRecord;
using tvnline::RecordKind;

bool SameRecords(const std::vector<LogRecord>& a, const std::vector<LogRecord>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].kind != b[k].kind || a[k].line != b[k].line || a[k].serial != b[k].serial || a[k].mac != b[k].mac ||
            a[k].problem != b[k].problem)
            return false;
    return true;
}

void ReadInPieces(FuzzedDataProvider& input) {
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    LogReader whole;
    whole.Feed(bytes);
    whole.Finish();
    // Piece sizes from the bytes themselves, so every split is reachable.
    LogReader pieces;
    for (size_t at = 0, k = 0; at < bytes.size(); ++k) {
        const size_t size = 1 + uint8_t(bytes[k % bytes.size()]) % 37;
        pieces.Feed(std::string_view(bytes).substr(at, size));
        at += size;
    }
    pieces.Finish();
    Require(SameRecords(whole.records(), pieces.records()));
    Require(whole.crLfRecords() == pieces.crLfRecords());
    for (const LogRecord& record : whole.records()) Require(record.kind != RecordKind::Programmed || record.serial.size() == 16);
}

struct Written {
    std::string serial;
    tvnline::Mac mac;
};

std::string Stamped(FuzzedDataProvider& input, const std::string& text) {
    const unsigned year = input.ConsumeIntegralInRange(1980, 2099), month = input.ConsumeIntegralInRange(1, 12),
                   day = input.ConsumeIntegralInRange(1, 28), weekday = input.ConsumeIntegralInRange(0, 6),
                   hour = input.ConsumeIntegralInRange(0, 23), minute = input.ConsumeIntegralInRange(0, 59),
                   second = input.ConsumeIntegralInRange(0, 59), hundredths = input.ConsumeIntegralInRange(0, 99);
    const unsigned check = (year + month + day + weekday + hour + minute + second + hundredths + 0xF800) & 0xFFFF;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04u%02u%02u%02u%02u%02u%02u%03u_", year, month, day, weekday, hour, minute,
                  second, hundredths);
    char end[16];
    std::snprintf(end, sizeof end, "_%x\r\r\n", check);
    return stamp + text + end;
}

void ReadWrittenLog(FuzzedDataProvider& input) {
    std::vector<Written> written;
    std::string log;
    const bool converted = input.ConsumeBool();
    unsigned usedUp = 0;
    while (input.remaining_bytes() > 0 && written.size() < 64) {
        switch (input.ConsumeIntegralInRange(0, 6)) {
        case 0: {  // a torn record: the start of one, cut before its last check digit
            const std::string record = Stamped(input, "ABCDEFGHIJKLMNOP (12-34-56-00-00-01)");
            log += record.substr(0, input.ConsumeIntegralInRange<size_t>(20, record.size() - 4));
            break;
        }
        case 1: log += std::string(input.ConsumeIntegralInRange(1, 600), '\0'); break;
        case 2: log += "\r\n"; break;
        case 3: log += '\x1A'; break;
        case 4:
            log += Stamped(input, "Error: MAC address exceeds the Limit\r\n");
            ++usedUp;
            break;
        default: {
            Written w;
            for (int k = 0; k < 16; ++k) w.serial += char(input.ConsumeIntegralInRange(0x20, 0x7E));
            for (uint8_t& byte : w.mac) byte = input.ConsumeIntegral<uint8_t>();
            char text[64];
            std::snprintf(text, sizeof text, "%s (%02X-%02X-%02X-%02X-%02X-%02X)", w.serial.c_str(), w.mac[0],
                          w.mac[1], w.mac[2], w.mac[3], w.mac[4], w.mac[5]);
            log += Stamped(input, text);
            written.push_back(w);
        }
        }
    }
    if (converted)
        for (size_t at = 0; (at = log.find("\r\r\n", at)) != std::string::npos;) log.erase(at, 1);
    LogReader reader;
    reader.Feed(log);
    reader.Finish();
    std::vector<Written> read;
    unsigned readUsedUp = 0;
    for (const LogRecord& record : reader.records()) {
        if (record.kind == RecordKind::Programmed) read.push_back({record.serial, record.mac});
        if (record.kind == RecordKind::RangeUsedUp) ++readUsedUp;
    }
    Require(read.size() == written.size() && readUsedUp == usedUp);
    for (size_t k = 0; k < read.size(); ++k) Require(read[k].serial == written[k].serial && read[k].mac == written[k].mac);
    Require(reader.crLfRecords() == (converted ? written.size() + usedUp : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool())
        ReadWrittenLog(input);
    else
        ReadInPieces(input);
    return 0;
}
