/*
 * Turns the text of bench.json into a Bench and a Bench back into text. On reading, a ParseWatch
 * follows the parser for faults the finished document can no longer show, then the Read functions
 * check each field while filling the machine, and a failure becomes an error text in place of a
 * bench. On writing, the Json functions build the same layout in a fixed order. The two halves
 * must change together: a field added to the writer also needs its place in the reader's allowOnly
 * list, and what the writer emits must stay within the reader's limits.
 */
#include "tools/benchdir/bench_json.h"

#include <algorithm>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/pc.h"
#include "tools/benchdir/adapter_conflicts.h"
#include "tools/benchdir/bench_values.h"
#include "tools/benchdir/fault_fields.h"
#include "tools/benchdir/json_fields.h"

namespace benchdir {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
namespace fs = std::filesystem;

// --- reading ---

// bench.json nests four levels deep; deeper input is not kept while parsing, so
// a long text of brackets costs no more memory than its own length.
constexpr int MAX_DEPTH = 16;

// Watches the parser: finds a key given twice in one object, which the parser
// would let the last one win silently (the path of the first, as
// "adapters[0].bar"), and drops containers nested deeper than MAX_DEPTH.
class ParseWatch {
public:
    // The parser's callback: whether to keep what it has just read.
    bool see(int depth, json::parse_event_t event, const json& parsed) {
        using Event = json::parse_event_t;
        // The parser reports a container at the depth of the place it stands in, and its members
        // one deeper. Adding one puts both on the same scale: the outermost object, at depth 0,
        // counts as 1; a container at depth 15 counts as 16 and is kept, one at depth 16 counts as
        // 17 and is dropped.
        const bool container = event == Event::object_start || event == Event::array_start ||
                               event == Event::object_end || event == Event::array_end;
        if ((container ? depth + 1 : depth) > MAX_DEPTH) {
            // Returning before the switch skips both the start and the end of a dropped container,
            // so pushes and pops on frames_ stay paired. Array indexes may lag from here on, which
            // is harmless because ReadBench reports the depth before it looks at duplicates.
            tooDeep_ = true;
            return false;
        }
        switch (event) {
            case Event::object_start: frames_.push_back({false}); break;
            case Event::array_start: frames_.push_back({true}); break;
            case Event::object_end:
            case Event::array_end:
                // The closed container's own frame goes first, so that elementDone counts the
                // container as an element of the array around it.
                frames_.pop_back();
                elementDone();
                break;
            case Event::key: key(parsed.get<std::string>()); break;
            case Event::value: elementDone(); break;
        }
        return true;
    }
    const std::string& duplicate() const { return duplicate_; }
    bool tooDeep() const { return tooDeep_; }

private:
    // One container that is still open. The front of frames_ is the outermost, so reading from
    // front to back gives the path to the current place.
    struct Frame {
        bool array;
        size_t index = 0;     // array: the element being read
        std::string key = {};  // object: the member being read
        // Lives as long as its object is open, so the same name in two adapters is no duplicate.
        std::set<std::string> keys = {};
    };

    // Does nothing for a member of an object or for the outermost value. In an array the index
    // moves on only after an element ends, so while the second element is being read it is 1.
    void elementDone() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    }
    void key(const std::string& name) {
        Frame& object = frames_.back();
        object.key = name;
        // insert reports false in second when the name is already in this object. Once a path is
        // recorded, later duplicates leave it alone.
        if (object.keys.insert(name).second || !duplicate_.empty()) return;
        // A second "bar" in the first adapter finds three frames: the outer object at "adapters",
        // the array at 0 and the adapter at "bar". They add "adapters", "[0]" and ".bar".
        for (const Frame& f : frames_) {
            if (f.array)
                duplicate_ += "[" + std::to_string(f.index) + "]";
            else
                duplicate_ += (duplicate_.empty() ? "" : ".") + FieldName(f.key);
        }
    }

    std::vector<Frame> frames_;
    std::string duplicate_;
    bool tooDeep_ = false;
};

void ReadClock(const JsonFields& f, sim::Clock& clock) {
    f.allowOnly({"fixed", "year", "month", "day", "dayOfWeek", "hour", "minute", "second", "hundredths"});
    clock.fixed = f.flag("fixed");
    clock.year = uint16_t(f.number("year", 1980, 2099));
    clock.month = uint8_t(f.number("month", 1, 12));
    // The upper limit comes from the year and month stored just above, so those two must be read
    // first.
    clock.day = uint8_t(f.number("day", 1, DaysInMonth(clock.year, clock.month)));
    // Checked for its range only, not against the date.
    clock.dayOfWeek = uint8_t(f.number("dayOfWeek", 0, 6));
    clock.hour = uint8_t(f.number("hour", 0, 23));
    clock.minute = uint8_t(f.number("minute", 0, 59));
    clock.second = uint8_t(f.number("second", 0, 59));
    clock.hundredths = uint8_t(f.number("hundredths", 0, 99));
}

void ReadMachine(const JsonFields& f, sim::Machine& machine) {
    f.allowOnly({"pciBios", "mode", "a20", "memoryAt0", "memoryAt1MiB", "clock", "timing", "machineSpeed"});
    machine.pci.present = f.flag("pciBios");
    const std::string mode = f.text("mode");
    if (mode != "real" && mode != "v86") f.fail("mode", "expected \"real\" or \"v86\"");
    machine.virtual8086 = mode == "v86";
    const JsonFields a20 = f.object("a20");
    a20.allowOnly({"controllerEffective", "controllerOutput", "portA"});
    machine.a20.controllerEffective = a20.flag("controllerEffective");
    machine.a20.controllerOutput = a20.flag("controllerOutput");
    machine.a20.portA = a20.flag("portA");
    const auto low = f.bytes("memoryAt0", A20_TEST_BYTES);
    const auto high = f.bytes("memoryAt1MiB", A20_TEST_BYTES);
    // These two groups are the only RAM contents the file holds; ram must reach at least
    // A20_TEST_BYTES past HIGH_MEMORY.
    std::copy(low.begin(), low.end(), machine.ram.begin());
    std::copy(high.begin(), high.end(), machine.ram.begin() + HIGH_MEMORY);
    ReadClock(f.object("clock"), machine.clock);
    // Benches from before the virtual clock have neither field: timing off.
    sim::Timing timing = sim::Timing::Off;
    // The first entry of the speed table is the default. Each of the two fields may be absent
    // without the other, so both start with a default and are set together at the end.
    const sim::MachineSpeed* speed = &sim::MachineSpeeds().front();
    if (f.has("timing")) {
        const auto parsed = sim::ParseTiming(f.text("timing"));
        if (!parsed) f.fail("timing", "expected \"off\", \"typical\" or \"slowest\"");
        timing = *parsed;
    }
    if (f.has("machineSpeed")) {
        speed = sim::FindMachineSpeed(f.text("machineSpeed"));
        if (!speed) f.fail("machineSpeed", "expected one of " + MachineSpeedList());
    }
    machine.time.set(timing, *speed);
}

sim::AdapterSpec ReadSpec(const JsonFields& f) {
    sim::AdapterSpec adapterSpec;
    auto kind = ParseKind(f.text("kind"));
    // fail must not return: the next line dereferences kind without another test. The same holds
    // for chip below.
    if (!kind) f.fail("kind", "expected \"io\" or \"memory\"");
    adapterSpec.kind = *kind;
    // The limit passed to hex matches the width of the field, so the cast loses no bits.
    adapterSpec.vendorId = uint16_t(f.hex("vendorId", 0xFFFF));
    adapterSpec.deviceId = uint16_t(f.hex("deviceId", 0xFFFF));
    auto chip = ParseChip(f.text("chip"));
    if (!chip) f.fail("chip", "expected one of " + ChipNameList());
    adapterSpec.chip = *chip;
    adapterSpec.bus = uint8_t(f.hex("bus", 0xFF));
    adapterSpec.devFunc = uint8_t(f.hex("devFunc", 0xFF));
    adapterSpec.bar = f.hex("bar", 0xFFFFFFFF);
    return adapterSpec;
}

sim::FlashFaults ReadFaults(const JsonFields& f) {
    sim::FlashFaults faults;
    // The names in the object drive the loop, so a fault that is not named keeps its default from
    // FlashFaults.
    for (const auto& [name, value] : f.json().items()) {
        const FaultField* field = FindFaultField(name);
        if (!field) f.fail(name, "unknown fault");
        // No valid bits marks a fault that is only on or off. It is switched on by true; false is
        // refused, since leaving the name out already says that.
        if (field->validBits == 0) {
            if (!f.flag(name.c_str())) f.fail(name, "a fault without a value is written as true");
            field->set(faults, 1);
        } else {
            const uint32_t v = f.hex(name.c_str(), 0xFFFFFFFF);
            // Any bit outside validBits is an error, not masked away: with valid bits 0x0F, the
            // value 0x13 leaves 0x10 and fails.
            if (v & ~field->validBits) f.fail(name, "a value within " + FormatHex(field->validBits, 1));
            field->set(faults, v);
        }
    }
    return faults;
}

void ReadAdapter(const JsonFields& f, sim::Machine& machine) {
    f.allowOnly({"kind", "vendorId", "deviceId", "chip", "bus", "devFunc", "bar", "flashStatus", "completionReads",
                 "busyReads", "faults"});
    sim::Adapter& adapter = sim::AddAdapter(machine, ReadSpec(f));
    const uint32_t status = f.hex("flashStatus", 0xFF);
    // 0x84 passes, while 0x85 leaves bit 0 and fails. AdapterJson masks with the same constant, so
    // a saved status passes this test.
    if (status & ~LASTING_STATUS_BITS) f.fail("flashStatus", "only bits 2, 3, 4 and 7 (0x9C) last");
    adapter.flash.status = uint8_t(status);
    adapter.completionReads = f.number("completionReads", 0, 1000000);
    adapter.flash.busyStatusReads = f.number("busyReads", 0, 1000000);
    adapter.flash.faults = ReadFaults(f.object("faults"));
}

std::unique_ptr<Bench> ReadBench(std::string_view text, const fs::path& file) {
    ParseWatch watch;
    // The final false turns off the parser's exceptions: malformed text gives a discarded value,
    // tested next.
    const json document = json::parse(
        text.begin(), text.end(),
        [&watch](int depth, json::parse_event_t event, json& parsed) { return watch.see(depth, event, parsed); },
        false);
    if (document.is_discarded()) BadBenchFile(file, "is not valid JSON");
    if (watch.tooDeep()) BadBenchFile(file, "nests more than " + std::to_string(MAX_DEPTH) + " levels");
    if (!watch.duplicate().empty()) BadBenchFile(file, "field \"" + watch.duplicate() + "\": given twice");
    const JsonFields top(file, document, "");
    top.allowOnly({"machine", "adapters", "trace", "lastRun"});
    auto bench = std::make_unique<Bench>();
    bench->trace = top.flag("trace");
    sim::AddStandardPcDevices(bench->machine);
    ReadMachine(top.object("machine"), bench->machine);
    const std::vector<JsonFields> adapters = top.objects("adapters");
    // Tested before the loop, so that no adapter is built for a list that is too long.
    if (adapters.size() > MAX_ADAPTERS) top.fail("adapters", "more than " + std::to_string(MAX_ADAPTERS) + " adapters");
    for (const JsonFields& adapter : adapters) ReadAdapter(adapter, bench->machine);
    // Conflicts concern pairs, so they are looked for only when every adapter has been read.
    std::vector<sim::AdapterSpec> specs;
    for (const sim::Adapter* adapter : bench->machine.adapters) specs.push_back(adapter->adapterSpec);
    if (auto conflict = FindAdapterConflict(specs)) top.fail("adapters", *conflict);
    const JsonFields lastRun = top.object("lastRun");
    lastRun.allowOnly({"protocolFaultCount", "protocolFaults", "elapsedMicroseconds"});
    if (lastRun.has("elapsedMicroseconds")) bench->lastRunElapsedUs = lastRun.number("elapsedMicroseconds", 0, 0xFFFFFFFF);
    bench->machine.protocolFaults = lastRun.texts("protocolFaults");
    const size_t count = lastRun.number("protocolFaultCount", 0, 0xFFFFFFFF);
    // Keeps the unsigned subtraction below from wrapping. A count of 130 with 100 texts leaves 30
    // not kept.
    if (count < bench->machine.protocolFaults.size())
        lastRun.fail("protocolFaultCount", "fewer than the texts in \"lastRun.protocolFaults\"");
    bench->protocolFaultsNotKept = count - bench->machine.protocolFaults.size();
    return bench;
}

// --- writing ---

ordered_json ClockJson(const sim::Clock& c) {
    // A braced list of pairs that each begin with a string becomes a JSON object, and ordered_json
    // writes its members in the order given here.
    return {{"fixed", c.fixed}, {"year", c.year},     {"month", c.month},   {"day", c.day},
            {"dayOfWeek", c.dayOfWeek}, {"hour", c.hour}, {"minute", c.minute}, {"second", c.second},
            {"hundredths", c.hundredths}};
}

// Timing and speed are written unconditionally, so a bench read without these fields has them
// after its next save.
ordered_json MachineJson(const sim::Machine& m) {
    return {{"pciBios", m.pci.present},
            {"mode", m.virtual8086 ? "v86" : "real"},
            {"a20",
             {{"controllerEffective", m.a20.controllerEffective},
              {"controllerOutput", m.a20.controllerOutput},
              {"portA", m.a20.portA}}},
            {"memoryAt0", FormatBytes(m.ram.data(), A20_TEST_BYTES)},
            {"memoryAt1MiB", FormatBytes(m.ram.data() + HIGH_MEMORY, A20_TEST_BYTES)},
            {"clock", ClockJson(m.clock)},
            {"timing", sim::TimingName(m.time.timing())},
            {"machineSpeed", m.time.speed().name}};
}

ordered_json FaultsJson(const sim::FlashFaults& faults) {
    // Made an object explicitly: a default value would be null, and a flash without faults would
    // be saved as null instead of {}.
    ordered_json object = ordered_json::object();
    for (const FaultField& field : FaultFields()) {
        auto value = field.get(faults);
        if (!value) continue;
        if (field.validBits == 0)
            object[field.name] = true;
        else
            object[field.name] = FormatHex(*value, 1);
    }
    return object;
}

// The status is masked because a save can come while a flash is busy or its write-enable latch is
// set, and ReadAdapter refuses those bits.
ordered_json AdapterJson(const sim::Adapter& a) {
    const sim::AdapterSpec& s = a.adapterSpec;
    return {{"kind", KindName(s.kind)},
            {"vendorId", FormatHex(s.vendorId, 4)},
            {"deviceId", FormatHex(s.deviceId, 4)},
            {"chip", ChipName(s.chip)},
            {"bus", FormatHex(s.bus, 2)},
            {"devFunc", FormatHex(s.devFunc, 2)},
            {"bar", FormatHex(s.bar, 8)},
            {"flashStatus", FormatHex(a.flash.status & LASTING_STATUS_BITS, 2)},
            {"completionReads", a.completionReads},
            {"busyReads", a.flash.busyStatusReads},
            {"faults", FaultsJson(a.flash.faults)}};
}

ordered_json LastRunJson(const Bench& bench) {
    const auto& faults = bench.machine.protocolFaults;
    const size_t kept = std::min(faults.size(), MAX_KEPT_PROTOCOL_FAULTS);
    // The count covers the faults beyond the kept texts: 130 in memory are saved as 100 texts and
    // a count of 130. Read back, that gives 100 texts and 30 not kept, so saving again writes the
    // same count.
    ordered_json run = {{"protocolFaultCount", ProtocolFaultCount(bench)},
                        {"protocolFaults", std::vector<std::string>(faults.begin(), faults.begin() + kept)}};
    // When no program is running, the time loaded from the file is written back unchanged.
    std::optional<uint64_t> elapsedUs = bench.lastRunElapsedUs;
    // A running program replaces the earlier time, or removes it when timing is off. Dividing
    // now() by 1000 gives the microseconds the field holds.
    if (bench.running)
        elapsedUs = bench.machine.time.timing() == sim::Timing::Off ? std::nullopt
                                                                     : std::optional(bench.machine.time.now() / 1000);
    // Capped at the largest value ReadBench accepts, about 71 minutes; a longer run would
    // otherwise save a file that cannot be opened again.
    if (elapsedUs) run["elapsedMicroseconds"] = std::min<uint64_t>(*elapsedUs, 0xFFFFFFFF);
    return run;
}

}  // namespace

ParsedBench ParseBenchJson(std::string_view text, const fs::path& file) {
    try {
        return {ReadBench(text, file), ""};
    } catch (const BenchFileError& e) {
        // This text is passed on as it is, while other exceptions get the file's name put in
        // front.
        return {nullptr, e.what()};
    } catch (const std::exception& e) {
        return {nullptr, file.string() + ": " + e.what()};
    }
}

std::string BenchJsonText(const Bench& bench) {
    // Explicitly an array, so a bench without adapters is written as [] and not as null. The order
    // matters: an adapter's position here is the number in its image's file name.
    ordered_json adapters = ordered_json::array();
    for (const sim::Adapter* adapter : bench.machine.adapters) adapters.push_back(AdapterJson(*adapter));
    const ordered_json document = {
        {"machine", MachineJson(bench.machine)}, {"adapters", adapters}, {"trace", bench.trace},
        {"lastRun", LastRunJson(bench)}};
    // The replace handler turns invalid UTF-8, which a fault text might hold, into the replacement
    // character; the default handler would throw and the save would fail.
    return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace benchdir
