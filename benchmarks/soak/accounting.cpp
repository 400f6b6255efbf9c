#include "benchmarks/soak/accounting.h"

#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <set>

namespace soak {

namespace {

struct LogRecord {
    std::string serial;
    Address address;
};

// The soak's records: "<19 digits>_<serial> (AA-BB-CC-DD-EE-FF)_<check>" and
// the line ends CR CR LF. Returns the records; counts the lines that are not one.
std::vector<LogRecord> ReadLog(const std::string& log, std::size_t* malformed) {
    static const std::regex RECORD(
        "[0-9]{19}_(.{16}) \\(([0-9A-F]{2})-([0-9A-F]{2})-([0-9A-F]{2})-([0-9A-F]{2})-([0-9A-F]{2})-([0-9A-F]{2})\\)_"
        "[0-9a-f]{1,4}\r\r");
    std::vector<LogRecord> records;
    *malformed = 0;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        at = end + 1;
        std::smatch m;
        if (!std::regex_match(line, m, RECORD)) {
            ++*malformed;
            continue;
        }
        Address a = 0;
        for (int k = 0; k < 6; ++k) a = a << 8 | std::stoul(m[k + 2].str(), nullptr, 16);
        records.push_back({m[1].str(), a});
    }
    return records;
}

std::string AddressText(Address a) {
    char text[32];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", unsigned(a >> 40 & 0xFF), unsigned(a >> 32 & 0xFF),
                  unsigned(a >> 24 & 0xFF), unsigned(a >> 16 & 0xFF), unsigned(a >> 8 & 0xFF), unsigned(a & 0xFF));
    return text;
}

constexpr std::size_t MAX_EXAMPLES = 10;  // broken addresses listed below the table

class Table {
public:
    explicit Table(std::ostream& out) : out_(out) {}
    void Heading(const std::string& text) { out_ << text << "\n"; }
    // A count that must be 0 is a rule; a nonzero one is reported as broken.
    void Line(const std::string& what, std::size_t count, bool rule = false) {
        char text[160];
        std::snprintf(text, sizeof text, "  %-76s %8zu%s\n", what.c_str(), count, rule && count ? "  BROKEN" : "");
        out_ << text;
        if (rule) broken_ += count;
    }
    void Row(const std::string& what, std::size_t host, std::size_t dos) {
        char text[160];
        std::snprintf(text, sizeof text, "  %-58s %8zu %8zu %8zu\n", what.c_str(), host, dos, host + dos);
        out_ << text;
    }
    std::size_t broken() const { return broken_; }

private:
    std::ostream& out_;
    std::size_t broken_ = 0;
};

// The records tvnline counted as programmed in the shared log, or nothing
// when its report has no line for it.
std::optional<std::size_t> LineProgrammed(const LineCheck& check) {
    const std::string head = check.sharedLog + ": ";
    for (std::size_t at = 0; at < check.output.size();) {
        std::size_t end = check.output.find('\n', at);
        if (end == std::string::npos) end = check.output.size();
        const std::string line = check.output.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, head.size(), head) != 0) continue;
        static const std::regex COUNTS("[0-9]+ records: ([0-9]+) programmed, [0-9]+ range used up, [0-9]+ malformed");
        const std::string counts = line.substr(head.size());
        std::smatch m;
        if (std::regex_match(counts, m, COUNTS)) return std::stoul(m[1].str());
    }
    return std::nullopt;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
    return count;
}

}  // namespace

std::size_t AccountForAddresses(const std::vector<RunRecord>& runs, const SoakFiles& files, const LineCheck& check,
                                std::ostream& out) {
    Table table(out);

    // Runs by fault: how many, how many said OK.
    table.Heading("runs                                                             host      DOS    total");
    for (int f = 0; f < FAULT_KINDS; ++f) {
        std::size_t count[2] = {}, ok[2] = {}, refused[2] = {};
        for (const RunRecord& r : runs) {
            if (int(r.fault) != f) continue;
            ++count[r.dos];
            ok[r.dos] += r.ok;
            refused[r.dos] += r.macRefused;
        }
        const std::string name = f == 0 ? "without a fault" : FaultName(Fault(f));
        table.Row(name, count[0], count[1]);
        table.Row("  of them OK", ok[0], ok[1]);
        if (f == 0) table.Row("  of them refused: tvnmac read-only for another run", refused[0], refused[1]);
    }
    // A run without a fault of its own ends OK, or meets another run's tvnmac fault.
    std::size_t unexpectedFailure = 0;
    for (const RunRecord& r : runs) unexpectedFailure += r.fault == Fault::None && !r.ok && !r.macRefused;
    table.Line("runs without a fault that end neither OK nor refused by tvnmac", unexpectedFailure, true);

    Address last = 0;
    for (int k = 0; k < 6 && std::size_t(k) < files.tvnmac.size(); ++k) last = last << 8 | uint8_t(files.tvnmac[std::size_t(k)]);
    std::size_t malformed = 0;
    const std::vector<LogRecord> log = ReadLog(files.log, &malformed);
    std::map<Address, std::vector<const RunRecord*>> printedBy;
    for (const RunRecord& r : runs)
        if (r.printed) printedBy[*r.printed].push_back(&r);
    std::map<Address, std::vector<const LogRecord*>> loggedAs;
    for (const LogRecord& l : log) loggedAs[l.address].push_back(&l);

    std::vector<std::string> examples;
    std::size_t twice = 0, okComplete = 0, okUnlogged = 0, okNotInFlash = 0, neverPrinted = 0;
    std::map<Fault, std::size_t> notProgrammed, loggedWithoutOk;
    for (Address a = files.firstLast + 1; a <= last; ++a) {
        const auto p = printedBy.find(a);
        const auto l = loggedAs.find(a);
        const std::size_t logged = l == loggedAs.end() ? 0 : l->second.size();
        if (p == printedBy.end()) {
            ++neverPrinted;
            continue;
        }
        if (p->second.size() > 1) {
            if (twice++ < MAX_EXAMPLES) {
                std::string runsText;
                for (const RunRecord* r : p->second)
                    runsText += " " + r->serial + " (" + FaultName(r->fault) + ", status " + std::to_string(r->status) + ")";
                examples.push_back(AddressText(a) + " handed out to" + runsText);
            }
            continue;
        }
        const RunRecord& r = *p->second.front();
        const bool logMatches = logged == 1 && l->second.front()->serial == r.serial;
        if (r.ok) {
            if (logMatches && r.blockHoldsRun) ++okComplete;
            if (!logMatches) ++okUnlogged;
            if (!r.blockHoldsRun) ++okNotInFlash;
        } else {
            if (logged) ++loggedWithoutOk[r.fault];
            else ++notProgrammed[r.fault];
        }
    }
    std::size_t outsideRange = 0;
    for (const auto& [a, by] : printedBy)
        if (a <= files.firstLast || a > last) outsideRange += by.size();
    std::size_t strayRecords = 0, repeatedRecords = 0;
    for (const auto& [a, records] : loggedAs) {
        const auto p = printedBy.find(a);
        if (p == printedBy.end() || records.front()->serial != p->second.front()->serial) strayRecords += records.size();
        if (records.size() > 1) repeatedRecords += records.size() - 1;
    }
    std::size_t killedUnprinted = 0;
    for (const RunRecord& r : runs) killedUnprinted += r.fault == Fault::Killed && !r.printed;

    out << "\n";
    table.Heading("addresses used up in tvnmac: " + AddressText(files.firstLast + 1) + " to " + AddressText(last));
    table.Line("used up", last - files.firstLast);
    table.Line("handed out to two runs or more", twice, true);
    table.Line("printed by a run, yet not used up in tvnmac", outsideRange, true);
    table.Line("OK, with its log record and its block in the flash", okComplete);
    table.Line("OK without its log record", okUnlogged, true);
    table.Line("OK without its block in the flash", okNotInFlash, true);
    for (const auto& [fault, count] : notProgrammed) table.Line("used up, no OK, not logged: " + std::string(FaultName(fault)), count);
    for (const auto& [fault, count] : loggedWithoutOk) table.Line("used up, logged, no OK: " + std::string(FaultName(fault)), count);
    table.Line("used up, never printed (run killed before its line)", neverPrinted);
    table.Line("  more than the killed runs that printed no address", neverPrinted > killedUnprinted ? neverPrinted - killedUnprinted : 0, true);
    out << "\n";
    table.Heading("the log");
    table.Line("records of the soak", log.size());
    table.Line("lines that are no whole record (torn by a concurrent write)", malformed, true);
    table.Line("records of an address no run printed, or under another serial", strayRecords, true);
    table.Line("records repeated", repeatedRecords, true);
    out << "\n";
    table.Heading("tvnline log check over the shared log and every station's name of it");
    table.Line("not clean (a malformed record, an address or serial number twice)", check.status == 0 ? 0 : 1, true);
    const std::optional<std::size_t> programmed = LineProgrammed(check);
    const std::size_t expected = files.earlierRecords + log.size();
    table.Line("records programmed: counted apart from the earlier ones and the soak's",
               !programmed ? 1 : *programmed > expected ? *programmed - expected : expected - *programmed, true);
    const std::size_t once = Occurrences(check.output, ": the same file as " + check.sharedLog + " ");
    table.Line("station names of the shared log not read as the one file",
               once > check.stations ? once - check.stations : check.stations - once, true);
    if (!examples.empty()) out << "\n";
    for (const std::string& e : examples) out << "  " << e << "\n";
    out << "\n" << (table.broken() ? "BROKEN RULES: " + std::to_string(table.broken()) : std::string("every address accounted for")) << "\n";
    return table.broken();
}

}  // namespace soak
