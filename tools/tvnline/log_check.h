// What the manufacturing logs of several stations say together: per file the
// records of each kind, the addresses programmed, every address or serial
// number programmed more than once, and every malformed record.
#pragma once

#include <string>
#include <vector>

#include "tools/tvnline/log_reader.h"

namespace tvnline {

struct LogFile {
    std::string name;
    std::vector<LogRecord> records;
    unsigned crLfRecords = 0;  // records that end with CR LF rather than CR CR LF
    std::string sameAs;        // the name under which this file was already read, or ""
};

struct LogSummary {
    std::vector<std::string> lines;  // the report, one line each
    bool clean;                      // no malformed record and no address or serial number twice
};

LogSummary SummariseLogs(const std::vector<LogFile>& files);

}  // namespace tvnline
