/*
 * Builds one text out of a bench and changes nothing in it. DescribeBench joins the sections in a
 * fixed order: directory, machine, trace setting, last run, then the adapters by number. Each
 * helper returns complete lines ending in a newline, except the one for the clock, whose text is
 * set into a line of the machine section.
 */
#include "tools/tvnbench/describe_bench.h"

#include <algorithm>
#include <cstdio>

#include "flash/flash_range.h"
#include "tools/benchdir/bench_values.h"
#include "tools/benchdir/fault_fields.h"
#include "tools/common/format_text.h"
#include "tools/config_view/config_view.h"

namespace {

const char* OnOff(bool on) { return on ? "on" : "off"; }

std::string DescribeClock(const sim::Clock& c) {
    // A date and time stored in the clock are left out here, since they have no effect while the
    // host's time is used.
    if (!c.fixed) return "host time";
    return FormatText("fixed at %04u-%02u-%02u %02u:%02u:%02u.%02u, day of week %u", c.year, c.month, c.day, c.hour,
                  c.minute, c.second, c.hundredths, c.dayOfWeek);
}

std::string DescribeMachine(const sim::Machine& m) {
    std::string text = "Machine\n";
    text += FormatText("  PCI BIOS: %s\n", m.pci.present ? "present" : "absent");
    text += FormatText("  Processor mode: %s\n", m.virtual8086 ? "virtual-8086" : "real");
    // Shows the resulting level beside both of its sources, so that a reader can tell which one
    // holds the line on.
    text += FormatText("  A20 line: %s (8042 output port bit 1 %s, controller %s; port 0x92 bit 1 %s)\n",
                   OnOff(m.a20.line()), OnOff(m.a20.controllerOutput),
                   m.a20.controllerEffective ? "effective" : "without effect", OnOff(m.a20.portA));
    // Both places show the same number of bytes, so the two lines can be compared by eye.
    text += "  Memory at 0:     " + benchdir::FormatBytes(m.ram.data(), benchdir::A20_TEST_BYTES) + "\n";
    text += "  Memory at 1 MiB: " + benchdir::FormatBytes(m.ram.data() + benchdir::HIGH_MEMORY, benchdir::A20_TEST_BYTES) + "\n";
    text += "  Clock: " + DescribeClock(m.clock) + "\n";
    text += FormatText("  Timing: %s, on %s (%s)\n", sim::TimingName(m.time.timing()), m.time.speed().name,
                       m.time.speed().description);
    return text;
}

std::string DescribeFaults(const sim::FlashFaults& faults) {
    std::string text;
    for (const benchdir::FaultField& field : benchdir::FaultFields()) {
        auto value = field.get(faults);
        // An empty value means that the fault is not set, which differs from a fault set to the
        // value 0.
        if (!value) continue;
        text += FormatText("    %s", field.name);
        // A field whose validBits is 0 is a plain switch, so the number stored for it is not
        // shown.
        if (field.validBits) text += " " + benchdir::FormatHex(*value, 1);
        text += FormatText(": %s\n", field.meaning);
    }
    return text.empty() ? "  Faults: none\n" : "  Faults:\n" + text;
}

// Judges by content alone: a byte written as 0xFF cannot be told from an erased one and counts as
// erased. With 3 bytes other than 0xFF the text says that 3 are programmed.
std::string DescribeFlash(const sim::FlashStorage& contents) {
    const auto erased = size_t(std::count(contents.begin(), contents.end(), uint8_t(0xFF)));
    if (erased == contents.size()) return "  Flash: erased\n";
    return FormatText("  Flash: %zu of %zu bytes programmed (not 0xFF)\n", contents.size() - erased, contents.size());
}

// INDEX is printed as the adapter's number, the same number that the commands taking an adapter
// expect.
std::string DescribeAdapter(size_t index, const sim::Adapter& a) {
    const sim::AdapterSpec& s = a.adapterSpec;
    // FormatHex returns a temporary string; its c_str() stays valid because the temporary lives
    // until the whole statement ends.
    std::string text = FormatText("Adapter %zu: %s kind, %04X/%04X, bus %02X, device/function %02X, BAR %s\n", index,
                              benchdir::KindName(s.kind), s.vendorId, s.deviceId, s.bus, s.devFunc,
                              benchdir::FormatHex(s.bar, 8).c_str());
    text += FormatText("  Flash part: %s, status register 0x%02X\n", benchdir::ChipName(s.chip), a.flash.status);
    text += FormatText("  Controller completion reads: %u, flash busy status reads: %u\n", a.completionReads,
                   a.flash.busyStatusReads);
    text += DescribeFaults(a.flash.faults);
    text += DescribeFlash(a.flash.contents);
    // The flash contents must reach past CONFIG_OFFSET, since only a bare pointer is handed on and
    // no length goes with it.
    const std::string block = DescribeConfigBlock(a.flash.contents.data() + CONFIG_OFFSET);
    // Indent each of the block's lines under the adapter.
    size_t start = 0;
    // Each piece is copied with its newline: "A\nB\n" becomes "  A\n  B\n". Text after the last
    // newline would be dropped, so the block has to end with one.
    for (size_t end; (end = block.find('\n', start)) != std::string::npos; start = end + 1)
        text += "  " + block.substr(start, end - start + 1);
    return text;
}

std::string DescribeLastRun(const benchdir::Bench& bench) {
    const auto& kept = bench.machine.protocolFaults;
    std::string text = FormatText("Last run: %zu protocol faults\n", benchdir::ProtocolFaultCount(bench));
    for (const std::string& fault : kept) text += "  " + fault + "\n";
    // The bench keeps the text of only some faults; the rest are just counted, and this line
    // appears when that count is not 0.
    if (bench.protocolFaultsNotKept) text += FormatText("  ... and %zu more\n", bench.protocolFaultsNotKept);
    // The time is absent when the bench holds none for the last run. It is kept in microseconds,
    // so 1500000 prints as 1.500000 s.
    if (bench.lastRunElapsedUs)
        text += FormatText("  Virtual time: %.6f s\n", double(*bench.lastRunElapsedUs) / 1e6);
    return text;
}

}  // namespace

std::string DescribeBench(const benchdir::Bench& bench) {
    std::string text = "Bench " + bench.dir.string() + "\n";
    text += DescribeMachine(bench.machine);
    text += bench.trace ? "Register trace: on, into trace.txt\n" : "Register trace: off\n";
    text += DescribeLastRun(bench);
    for (size_t i = 0; i < bench.machine.adapters.size(); ++i) text += DescribeAdapter(i, *bench.machine.adapters[i]);
    return text;
}
