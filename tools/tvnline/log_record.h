// One record of a manufacturing log ("tvnlog.log"): its date and time, its
// check value and its text, as /m and the used-up range write them.
#pragma once

#include <string>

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

// BODY: a record's bytes without its line end (CR CR LF), beginning on LINE.
LogRecord ParseRecord(const std::string& body, unsigned line);

// TEXT with every byte outside printable ASCII written as \xNN.
std::string Escaped(const std::string& text);

}  // namespace tvnline
