#include "tools/tvnline/log_record.h"

#include "config/manufacturing_log.h"
#include "tools/common/format_text.h"

namespace tvnline {

namespace {

// The record of a used-up range: its text ends with a line feed of its own.
const std::string RANGE_USED_UP_TEXT = "Error: MAC address exceeds the Limit\r\n";
constexpr size_t STAMP_DIGITS = 19;  // year (4), month, day, weekday, hour, minute, second (2 each), hundredths (3)
constexpr size_t SERIAL_WIDTH = 16;

struct Stamp {
    unsigned year, month, day, weekday, hour, minute, second, hundredths;
};

unsigned Digits(const std::string& text, size_t at, size_t count) {
    unsigned value = 0;
    for (size_t k = 0; k < count; ++k) value = value * 10 + unsigned(text[at + k] - '0');
    return value;
}

bool IsLeap(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysIn(unsigned month, unsigned year) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Empty when the stamp is a possible date and time.
std::string StampProblem(const Stamp& s) {
    if (s.month < 1 || s.month > 12) return FormatText("month %02u does not exist", s.month);
    if (s.day < 1 || s.day > DaysIn(s.month, s.year))
        return FormatText("day %02u does not exist in %04u-%02u", s.day, s.year, s.month);
    if (s.weekday > 6) return FormatText("day of the week %02u does not exist", s.weekday);
    if (s.hour > 23 || s.minute > 59 || s.second > 59 || s.hundredths > 99)
        return FormatText("time %02u:%02u:%02u.%03u does not exist", s.hour, s.minute, s.second, s.hundredths);
    return "";
}

uint16_t CheckValue(const Stamp& s) {
    return uint16_t(s.year + s.month + s.day + s.weekday + s.hour + s.minute + s.second + s.hundredths +
                    LOG_CHECK_BASE);
}

bool IsUpperHexMac(const std::string& text) {
    for (char ch : text)
        if (ch >= 'a' && ch <= 'f') return false;
    return ParseMac(text).has_value();
}

}  // namespace

LogRecord ParseRecord(const std::string& body, unsigned line) {
    LogRecord record{RecordKind::Malformed, line, "", {}, ""};
    bool digits = body.size() > STAMP_DIGITS && body[STAMP_DIGITS] == '_';
    for (size_t k = 0; digits && k < STAMP_DIGITS; ++k) digits = body[k] >= '0' && body[k] <= '9';
    if (!digits) {
        record.problem = "does not begin with 19 digits and \"_\"";
        return record;
    }
    const size_t checkAt = body.rfind('_');
    const std::string check = body.substr(checkAt + 1);
    if (checkAt == STAMP_DIGITS) {
        record.problem = "has no \"_\" before a check value";
        return record;
    }
    const Stamp stamp{Digits(body, 0, 4),  Digits(body, 4, 2),  Digits(body, 6, 2),  Digits(body, 8, 2),
                      Digits(body, 10, 2), Digits(body, 12, 2), Digits(body, 14, 2), Digits(body, 16, 3)};
    if (std::string problem = StampProblem(stamp); !problem.empty()) {
        record.problem = "date and time: " + problem;
        return record;
    }
    const std::string expected = FormatText("%x", unsigned(CheckValue(stamp)));
    if (check != expected) {
        record.problem = "check value \"" + Escaped(check) + "\", its date and time give \"" + expected + "\"";
        return record;
    }

    const std::string text = body.substr(STAMP_DIGITS + 1, checkAt - STAMP_DIGITS - 1);
    if (text == RANGE_USED_UP_TEXT) {
        record.kind = RecordKind::RangeUsedUp;
        return record;
    }
    // "%s (%02X-%02X-%02X-%02X-%02X-%02X)": the serial number and the address.
    const std::string mac = text.size() == SERIAL_WIDTH + 20 ? text.substr(SERIAL_WIDTH + 2, 17) : "";
    if (text.size() != SERIAL_WIDTH + 20 || text.compare(SERIAL_WIDTH, 2, " (") != 0 || text.back() != ')' ||
        !IsUpperHexMac(mac)) {
        record.problem = "text is neither \"SERIAL# (AA-BB-CC-DD-EE-FF)\" nor the used-up range's";
        return record;
    }
    record.kind = RecordKind::Programmed;
    record.serial = text.substr(0, SERIAL_WIDTH);
    record.mac = *ParseMac(mac);
    return record;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char ch : text) out += ch >= 0x20 && ch < 0x7F ? std::string(1, char(ch)) : FormatText("\\x%02X", ch);
    return out;
}

}  // namespace tvnline
