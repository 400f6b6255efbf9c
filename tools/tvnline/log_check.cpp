#include "tools/tvnline/log_check.h"

#include <map>

#include "tools/common/format_text.h"

namespace tvnline {

namespace {

// FILE points to a name inside the vector given to SummariseLogs, so a Place must not outlive that
// call.
struct Place {
    const std::string* file;
    unsigned line;
};

std::string Places(const std::vector<Place>& places) {
    std::string text;
    for (const Place& place : places) text += (text.empty() ? "" : ", ") + *place.file + FormatText(" line %u", place.line);
    return text;
}

}  // namespace

LogSummary SummariseLogs(const std::vector<LogFile>& files) {
    LogSummary summary{{}, true};
    std::map<Mac, std::vector<Place>> byMac;
    std::map<std::string, std::vector<Place>> bySerial;
    std::vector<std::string> malformed;
    for (const LogFile& file : files) {
        if (!file.sameAs.empty()) {
            summary.lines.push_back(file.name + ": the same file as " + file.sameAs + " (one device and inode), read once");
            continue;
        }
        unsigned programmed = 0, usedUp = 0, bad = 0;
        for (const LogRecord& record : file.records) {
            switch (record.kind) {
            case RecordKind::Programmed:
                ++programmed;
                byMac[record.mac].push_back({&file.name, record.line});
                bySerial[record.serial].push_back({&file.name, record.line});
                break;
            case RecordKind::RangeUsedUp: ++usedUp; break;
            case RecordKind::Malformed:
                ++bad;
                malformed.push_back(FormatText("malformed record: %s line %u: ", file.name.c_str(), record.line) +
                                    record.problem);
                break;
            }
        }
        summary.lines.push_back(FormatText("%s: %zu records: %u programmed, %u range used up, %u malformed",
                                           file.name.c_str(), file.records.size(), programmed, usedUp, bad));
        if (file.crLfRecords != 0)
            summary.lines.push_back(FormatText("note: %s: %u records end with CR LF, not CR CR LF: the file was "
                                               "converted by another program; read record by record",
                                               file.name.c_str(), file.crLfRecords));
    }
    if (byMac.empty())
        summary.lines.push_back("addresses programmed: 0");
    else
        summary.lines.push_back(FormatText("addresses programmed: %zu, first ", byMac.size()) +
                                FormatMac(byMac.begin()->first) + ", last " + FormatMac(byMac.rbegin()->first));
    unsigned twice = 0;
    for (const auto& [mac, places] : byMac)
        if (places.size() > 1) {
            ++twice;
            summary.lines.push_back("address " + FormatMac(mac) + " programmed more than once: " + Places(places));
        }
    for (const auto& [serial, places] : bySerial)
        if (places.size() > 1) {
            ++twice;
            summary.lines.push_back("serial# [" + Escaped(serial) + "] programmed more than once: " + Places(places));
        }
    summary.lines.insert(summary.lines.end(), malformed.begin(), malformed.end());
    summary.clean = twice == 0 && malformed.empty();
    summary.lines.push_back(summary.clean ? "clean" : "not clean");
    return summary;
}

}  // namespace tvnline
