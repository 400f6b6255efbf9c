/*
 * Turns the options of one settings command into changes of a bench held in memory.
 * AddSettingOptions ties the options to the fields of BenchSettings, where an empty optional means
 * that the setting was not named; ApplySettings then writes the named ones into the machine, its
 * clock and the adapters. Option parsing refuses unknown words, while byte strings, dates, times
 * and adapter pairs are checked only when they are applied. Changes go straight into the bench and
 * are not undone on an error, so a caller must not store the bench after a false result.
 */
#include "tools/tvnbench/bench_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "tools/benchdir/bench_values.h"

namespace {

using benchdir::A20_TEST_BYTES;
using benchdir::HIGH_MEMORY;
using benchdir::LASTING_STATUS_BITS;

// AT must have room for A20_TEST_BYTES bytes. The count is checked before the copy, so a text that
// is too short or too long leaves the memory at AT as it was.
bool SetBytes(const std::string& text, const char* option, uint8_t* at, std::string& error) {
    auto bytes = benchdir::ParseBytes(text);
    if (!bytes || bytes->size() != A20_TEST_BYTES) {
        error = std::string(option) + ": expected 8 bytes in hexadecimal, as \"53 FF 00 F0 C3 E2 00 F0\"";
        return false;
    }
    std::copy(bytes->begin(), bytes->end(), at);
    return true;
}

// Stores only the date; whether the program reads it depends on the clock's fixed flag, which
// --clock sets. CLOCK is changed only after every check has passed.
bool SetDate(const std::string& text, sim::Clock& clock, std::string& error) {
    unsigned year, month, day;
    char end;
    // The trailing %c finds text after the day: exactly 3 conversions mean that nothing follows,
    // while "2024-02-10x" gives 4 and is refused. The count must be tested first, because the
    // numbers are unset when fewer fields matched, and the month's range must be tested before
    // DaysInMonth gets it. 2023-02-29 fails on that last test.
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &year, &month, &day, &end) != 3 || year < 1980 || year > 2099 ||
        month < 1 || month > 12 || day < 1 || day > benchdir::DaysInMonth(year, month)) {
        error = "--date: expected YYYY-MM-DD from 1980 to 2099, got \"" + text + "\"";
        return false;
    }
    clock.year = uint16_t(year);
    clock.month = uint8_t(month);
    clock.day = uint8_t(day);
    return true;
}

bool SetTime(const std::string& text, sim::Clock& clock, std::string& error) {
    // The hundredths start at zero because HH:MM:SS is accepted without them.
    unsigned hour, minute, second, hundredths = 0;
    char end;
    const int n = std::sscanf(text.c_str(), "%2u:%2u:%2u.%2u%c", &hour, &minute, &second, &hundredths, &end);
    // Three conversions stand for HH:MM:SS and four for HH:MM:SS.hh. A dot with no digits after
    // it, as in "12:30:45.", also gives three, so the search for the dot is what refuses it.
    if ((n != 3 && n != 4) || (n == 3 && text.find('.') != std::string::npos) || hour > 23 || minute > 59 ||
        second > 59 || hundredths > 99) {
        error = "--time: expected HH:MM:SS or HH:MM:SS.hh, got \"" + text + "\"";
        return false;
    }
    clock.hour = uint8_t(hour);
    clock.minute = uint8_t(minute);
    clock.second = uint8_t(second);
    clock.hundredths = uint8_t(hundredths);
    return true;
}

// Takes digits alone: from_chars accepts no leading blank or plus sign, and a minus sign does not
// fit an unsigned value. END must reach the end of the text, so "12x" is refused, and 4294967296
// is refused because it overflows 32 bits.
std::optional<uint32_t> ParseDecimal(const std::string& text) {
    uint32_t value;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

enum class Base { Decimal, Hex };

// Calls SET(adapter, value) for each ADAPTER VALUE pair of an option. The adapter is numbered in
// decimal, as in load, save and fault; the value is written in BASE.
template <class Set>
bool ForEachAdapterValue(const std::vector<std::string>& pairs, const char* option, Base base, uint32_t max,
                         benchdir::Bench& bench, std::string& error, Set set) {
    // Walks the flat list two texts at a time: {"0", "1C", "1", "08"} gives 0x1C to adapter 0 and
    // 0x08 to adapter 1. The i + 1 in the condition keeps a last text without a partner from being
    // read past the end.
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const auto index = ParseDecimal(pairs[i]);
        const auto value = base == Base::Hex ? benchdir::ParseHex(pairs[i + 1]) : ParseDecimal(pairs[i + 1]);
        // A text that is no number and a number beyond the last adapter get the same message. The
        // adapter is judged before the value, so a pair with both wrong is reported for its
        // adapter.
        if (!index || *index >= bench.machine.adapters.size()) {
            error = std::string(option) + ": no adapter " + pairs[i] + " on the bench";
            return false;
        }
        if (!value || *value > max) {
            error = std::string(option) + ": \"" + pairs[i + 1] + "\" is not a " +
                    (base == Base::Hex ? "hexadecimal number up to " + benchdir::FormatHex(max, 1)
                                       : "whole number up to " + std::to_string(max));
            return false;
        }
        // SET may refuse a value that is within MAX and then fills ERROR itself. Pairs handled
        // before the refused one keep their new values in BENCH.
        if (!set(*bench.machine.adapters[*index], *value, error)) return false;
    }
    return true;
}

}  // namespace

// The options hold references to the fields of S, so S must still exist when the command line is
// parsed.
void AddSettingOptions(CLI::App& set, BenchSettings& s) {
    set.add_option("--mode", s.mode, "processor mode")->check(CLI::IsMember({"real", "v86"}));
    set.add_option("--a20", s.a20, "the A20 line as the program finds it (through the 8042 when it has effect, "
                                   "else port 0x92)")
        ->check(CLI::IsMember({"on", "off"}));
    set.add_option("--controller", s.controller, "whether the 8042 output port drives the A20 line")
        ->check(CLI::IsMember({"effective", "ineffective"}));
    set.add_option("--pci-bios", s.pciBios, "whether the machine has a PCI BIOS")
        ->check(CLI::IsMember({"present", "absent"}));
    set.add_option("--memory-at-0", s.memoryAt0, "8 bytes at linear 0, hexadecimal (\"53 FF 00 F0 C3 E2 00 F0\")");
    set.add_option("--memory-at-1mib", s.memoryAt1MiB, "8 bytes at linear 0x100000, hexadecimal");
    set.add_option("--clock", s.clock, "the date and time the program reads")->check(CLI::IsMember({"host", "fixed"}));
    set.add_option("--date", s.date, "YYYY-MM-DD of the fixed clock");
    set.add_option("--time", s.time, "HH:MM:SS[.hh] of the fixed clock");
    set.add_option("--day-of-week", s.dayOfWeek, "0 (Sunday) to 6 of the fixed clock")->check(CLI::Range(0, 6));
    set.add_option("--timing", s.timing,
                   "off: no time modelled; typical or slowest: accesses, SPI transfers and the parts' write "
                   "cycles take time on a virtual clock")
        ->check(CLI::IsMember({"off", "typical", "slowest"}));
    // The accepted names come from the simulator's own list, so a speed added there is accepted
    // here without a change.
    std::vector<std::string> speeds;
    for (const sim::MachineSpeed& speed : sim::MachineSpeeds()) speeds.push_back(speed.name);
    set.add_option("--machine-speed", s.machineSpeed, "the class of PC whose access costs the virtual clock counts")
        ->check(CLI::IsMember(speeds));
    set.add_option("--trace", s.trace, "every run writes each register access of every adapter into trace.txt")
        ->check(CLI::IsMember({"on", "off"}));
    // expected(2) makes the parser ask for an adapter and a value together, which is the pairing
    // ForEachAdapterValue relies on.
    set.add_option("--flash-status", s.flashStatus,
                   "ADAPTER VALUE: the flash status register (bits 2, 3, 4, 7: 0x9C), hexadecimal")
        ->expected(2);
    set.add_option("--completion-reads", s.completionReads,
                   "ADAPTER N: control reads that show a command still running")
        ->expected(2);
    set.add_option("--busy-reads", s.busyReads,
                   "ADAPTER N: status reads the flash stays busy after a program, erase or status write")
        ->expected(2);
}

bool ApplySettings(const BenchSettings& s, benchdir::Bench& bench, std::string& error) {
    sim::Machine& m = bench.machine;
    if (s.mode) m.virtual8086 = *s.mode == "v86";
    if (s.pciBios) m.pci.present = *s.pciBios == "present";
    // This must come before the A20 line is set, since that step reads controllerEffective. With
    // "--controller ineffective --a20 on" the line is driven through port 0x92, as the new setting
    // demands.
    if (s.controller) m.a20.controllerEffective = *s.controller == "effective";
    if (s.a20) {
        const bool on = *s.a20 == "on";
        // At most one of the two sources is switched on, the one that has effect; "off" clears
        // both. Without --a20 neither is touched, even when --controller changes which one counts.
        m.a20.controllerOutput = on && m.a20.controllerEffective;
        m.a20.portA = on && !m.a20.controllerEffective;
    }
    if (s.memoryAt0 && !SetBytes(*s.memoryAt0, "--memory-at-0", m.ram.data(), error)) return false;
    if (s.memoryAt1MiB && !SetBytes(*s.memoryAt1MiB, "--memory-at-1mib", m.ram.data() + HIGH_MEMORY, error))
        return false;
    if (s.clock) m.clock.fixed = *s.clock == "fixed";
    if (s.date && !SetDate(*s.date, m.clock, error)) return false;
    if (s.time && !SetTime(*s.time, m.clock, error)) return false;
    if (s.dayOfWeek) m.clock.dayOfWeek = uint8_t(*s.dayOfWeek);
    if (s.trace) bench.trace = *s.trace == "on";
    if (s.timing || s.machineSpeed) {
        // Timing and speed are set in one call, so the one not named is read back from the machine
        // and passed on unchanged. The dereferences rely on the option checks having let only
        // known names through.
        const sim::Timing timing = s.timing ? *sim::ParseTiming(*s.timing) : m.time.timing();
        m.time.set(timing, s.machineSpeed ? *sim::FindMachineSpeed(*s.machineSpeed) : m.time.speed());
    }
    // The three lists are applied in this order, and && stops at the first one that fails, with
    // ERROR already filled.
    return ForEachAdapterValue(s.flashStatus, "--flash-status", Base::Hex, 0xFF, bench, error,
                               [](sim::Adapter& a, uint32_t v, std::string& e) {
                                   // 0x9C has bits 2, 3, 4 and 7 set. A value of 0x1C passes,
                                   // while 0x1D has bit 0 outside the mask and is refused rather
                                   // than trimmed.
                                   if (v & ~LASTING_STATUS_BITS) {
                                       e = "--flash-status: only bits 2, 3, 4 and 7 (0x9C) can be set";
                                       return false;
                                   }
                                   a.flash.status = uint8_t(v);
                                   return true;
                               }) &&
           ForEachAdapterValue(s.completionReads, "--completion-reads", Base::Decimal, 1000000, bench, error,
                               [](sim::Adapter& a, uint32_t v, std::string&) {
                                   a.completionReads = v;
                                   return true;
                               }) &&
           ForEachAdapterValue(s.busyReads, "--busy-reads", Base::Decimal, 1000000, bench, error,
                               [](sim::Adapter& a, uint32_t v, std::string&) {
                                   a.flash.busyStatusReads = v;
                                   return true;
                               });
}
