// Reading manufacturing logs ("tvnlog.log") back: every record's form and
// check value, the /m records' serial numbers and addresses, the records of a
// used-up range, and what several stations' logs say together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tvnline/mac_text.h"

namespace tvnline {

enum class RecordKind { Programmed, RangeUsedUp, Malformed };

struct LogRecord {
    RecordKind kind;
    unsigned line;       // the file's line on which the record begins, from 1
    std::string serial;  // Programmed: the 16 characters as typed
    Mac mac{};           // Programmed: the address
    std::string problem; // Malformed: what is wrong, in words
};

// The records of one log file's bytes, in file order.
std::vector<LogRecord> ParseLog(const std::vector<uint8_t>& bytes);

struct LogFile {
    std::string name;
    std::vector<LogRecord> records;
};

struct LogSummary {
    std::vector<std::string> lines;  // the report, one line each
    bool clean;                      // no malformed record and no address or serial number twice
};

LogSummary SummariseLogs(const std::vector<LogFile>& files);

}  // namespace tvnline
