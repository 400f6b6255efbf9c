// bench.json and the flash images: reading them into a sim::Machine and
// writing the machine's lasting state back.
#include "tools/benchdir/bench_dir.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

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


// Linear 0 holds the first interrupt vectors; above 1 MiB the memory is clear. The two differ, so
// the A20 test sees the wrap while the line is off.
constexpr uint8_t DEFAULT_AT_0[A20_TEST_BYTES] = {0x53, 0xFF, 0x00, 0xF0, 0xC3, 0xE2, 0x00, 0xF0};

fs::path JsonPath(const fs::path& dir) { return dir / "bench.json"; }
fs::path ImagePath(const fs::path& dir, size_t index) { return dir / ("adapter" + std::to_string(index) + ".bin"); }

// --- reading ---

void ReadClock(const JsonFields& f, sim::Clock& clock) {
    f.allowOnly({"fixed", "year", "month", "day", "dayOfWeek", "hour", "minute", "second", "hundredths"});
    clock.fixed = f.flag("fixed");
    clock.year = uint16_t(f.number("year", 1980, 2099));
    clock.month = uint8_t(f.number("month", 1, 12));
    clock.day = uint8_t(f.number("day", 1, 31));
    clock.dayOfWeek = uint8_t(f.number("dayOfWeek", 0, 6));
    clock.hour = uint8_t(f.number("hour", 0, 23));
    clock.minute = uint8_t(f.number("minute", 0, 59));
    clock.second = uint8_t(f.number("second", 0, 59));
    clock.hundredths = uint8_t(f.number("hundredths", 0, 99));
}

void ReadMachine(const JsonFields& f, sim::Machine& machine) {
    f.allowOnly({"pciBios", "mode", "a20", "memoryAt0", "memoryAt1MiB", "clock"});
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
    std::copy(low.begin(), low.end(), machine.ram.begin());
    std::copy(high.begin(), high.end(), machine.ram.begin() + HIGH_MEMORY);
    ReadClock(f.object("clock"), machine.clock);
}

sim::AdapterSpec ReadSpec(const JsonFields& f) {
    sim::AdapterSpec adapterSpec;
    auto kind = ParseKind(f.text("kind"));
    if (!kind) f.fail("kind", "expected \"io\" or \"memory\"");
    adapterSpec.kind = *kind;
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
    for (const auto& [name, value] : f.json().items()) {
        const FaultField* field = FindFaultField(name);
        if (!field) f.fail(name, "unknown fault");
        if (field->validBits == 0) {
            if (!f.flag(name.c_str())) f.fail(name, "a fault without a value is written as true");
            field->set(faults, 1);
        } else {
            const uint32_t v = f.hex(name.c_str(), 0xFFFFFFFF);
            if (v & ~field->validBits) f.fail(name, "a value within " + FormatHex(field->validBits, 1));
            field->set(faults, v);
        }
    }
    return faults;
}

void ReadImage(const fs::path& file, std::vector<uint8_t>& contents) {
    std::ifstream in(file, std::ios::binary);
    if (!in) BadBenchFile(file, "cannot be opened (the flash image of an adapter in bench.json)");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != sim::FLASH_BYTES)
        BadBenchFile(file, "holds " + std::to_string(bytes.size()) + " bytes, a flash image holds " +
                               std::to_string(sim::FLASH_BYTES));
    contents = std::move(bytes);
}

void ReadAdapter(const JsonFields& f, const fs::path& image, sim::Machine& machine) {
    f.allowOnly({"kind", "vendorId", "deviceId", "chip", "bus", "devFunc", "bar", "flashStatus", "completionReads",
                 "busyReads", "faults"});
    sim::Adapter& adapter = sim::AddAdapter(machine, ReadSpec(f));
    const uint32_t status = f.hex("flashStatus", 0xFF);
    if (status & ~LASTING_STATUS_BITS) f.fail("flashStatus", "only bits 2, 3, 4 and 7 (0x9C) last");
    adapter.flash.status = uint8_t(status);
    adapter.completionReads = f.number("completionReads", 0, 1000000);
    adapter.flash.busyStatusReads = f.number("busyReads", 0, 1000000);
    adapter.flash.faults = ReadFaults(f.object("faults"));
    ReadImage(image, adapter.flash.contents);
}

json ParseJsonFile(const fs::path& file) {
    std::ifstream in(file);
    if (!in) BadBenchFile(file, "cannot be opened");
    json document = json::parse(in, nullptr, false);
    if (document.is_discarded()) BadBenchFile(file, "is not valid JSON");
    return document;
}

// --- writing ---

ordered_json ClockJson(const sim::Clock& c) {
    return {{"fixed", c.fixed}, {"year", c.year},     {"month", c.month},   {"day", c.day},
            {"dayOfWeek", c.dayOfWeek}, {"hour", c.hour}, {"minute", c.minute}, {"second", c.second},
            {"hundredths", c.hundredths}};
}

ordered_json MachineJson(const sim::Machine& m) {
    return {{"pciBios", m.pci.present},
            {"mode", m.virtual8086 ? "v86" : "real"},
            {"a20",
             {{"controllerEffective", m.a20.controllerEffective},
              {"controllerOutput", m.a20.controllerOutput},
              {"portA", m.a20.portA}}},
            {"memoryAt0", FormatBytes(m.ram.data(), A20_TEST_BYTES)},
            {"memoryAt1MiB", FormatBytes(m.ram.data() + HIGH_MEMORY, A20_TEST_BYTES)},
            {"clock", ClockJson(m.clock)}};
}

ordered_json FaultsJson(const sim::FlashFaults& faults) {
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
    return {{"protocolFaultCount", ProtocolFaultCount(bench)},
            {"protocolFaults", std::vector<std::string>(faults.begin(), faults.begin() + kept)}};
}

bool WriteFile(const fs::path& file, const void* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    out.close();
    if (out) return true;
    std::fprintf(stderr, "tvnbench: %s: cannot be written\n", file.c_str());
    return false;
}

}  // namespace

std::vector<sim::AdapterSpec> DefaultAdapters() {
    return {
        // I/O space, ports 0xE000-0xE0FF
        {.kind = sim::ControllerKind::Io, .vendorId = 0x1E5A, .deviceId = 0x4100, .chip = sim::ChipType::AT25F2048,
         .bus = 0x01, .devFunc = 0x00, .bar = 0x0000E001},
        // memory space above 1 MiB, bit 20 set
        {.kind = sim::ControllerKind::Mmio, .vendorId = 0x1E5A, .deviceId = 0x4120, .chip = sim::ChipType::PM25LD020C,
         .bus = 0x02, .devFunc = 0x00, .bar = 0xFE900000},
    };
}

std::unique_ptr<Bench> OpenBench(const fs::path& dir) {
    if (!fs::exists(dir)) {
        std::fprintf(stderr, "tvnbench: no bench in %s, creating the default bench\n", dir.c_str());
        InitBench(dir, DefaultAdapters());
    }
    auto bench = std::make_unique<Bench>();
    bench->dir = dir;
    const fs::path file = JsonPath(dir);
    const json document = ParseJsonFile(file);
    const JsonFields top(file, document, "");
    top.allowOnly({"machine", "adapters", "lastRun"});
    sim::AddStandardPcDevices(bench->machine);
    ReadMachine(top.object("machine"), bench->machine);
    const auto adapters = top.objects("adapters");
    for (size_t i = 0; i < adapters.size(); ++i) ReadAdapter(adapters[i], ImagePath(dir, i), bench->machine);
    std::vector<sim::AdapterSpec> specs;
    for (const sim::Adapter* adapter : bench->machine.adapters) specs.push_back(adapter->adapterSpec);
    if (auto conflict = FindAdapterConflict(specs)) top.fail("adapters", *conflict);
    const JsonFields lastRun = top.object("lastRun");
    lastRun.allowOnly({"protocolFaultCount", "protocolFaults"});
    bench->machine.protocolFaults = lastRun.texts("protocolFaults");
    const size_t count = lastRun.number("protocolFaultCount", 0, 0xFFFFFFFF);
    if (count < bench->machine.protocolFaults.size())
        lastRun.fail("protocolFaultCount", "fewer than the texts in \"lastRun.protocolFaults\"");
    bench->protocolFaultsNotKept = count - bench->machine.protocolFaults.size();
    return bench;
}

bool SaveBench(const Bench& bench) {
    ordered_json adapters = ordered_json::array();
    bool ok = true;
    for (size_t i = 0; i < bench.machine.adapters.size(); ++i) {
        const sim::Adapter& adapter = *bench.machine.adapters[i];
        adapters.push_back(AdapterJson(adapter));
        ok &= WriteFile(ImagePath(bench.dir, i), adapter.flash.contents.data(), adapter.flash.contents.size());
    }
    const ordered_json document = {{"machine", MachineJson(bench.machine)},
                           {"adapters", adapters},
                           {"lastRun", LastRunJson(bench)}};
    const std::string text = document.dump(2) + "\n";
    ok &= WriteFile(JsonPath(bench.dir), text.data(), text.size());
    return ok;
}

size_t ProtocolFaultCount(const Bench& bench) { return bench.machine.protocolFaults.size() + bench.protocolFaultsNotKept; }

void InitBench(const fs::path& dir, const std::vector<sim::AdapterSpec>& adapters) {
    Bench bench;
    bench.dir = dir;
    fs::create_directories(dir);
    // Images of an earlier bench with more adapters would be left behind unused.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".bin" && entry.path().stem().string().starts_with("adapter"))
            fs::remove(entry.path());
    sim::AddStandardPcDevices(bench.machine);
    std::copy(std::begin(DEFAULT_AT_0), std::end(DEFAULT_AT_0), bench.machine.ram.begin());
    for (const auto& adapterSpec : adapters) sim::AddAdapter(bench.machine, adapterSpec);
    if (!SaveBench(bench)) std::exit(BAD_BENCH_STATUS);
}

}  // namespace benchdir
