#include "tools/benchdir/bench_upgrade.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "sim/pc.h"
#include "tools/benchdir/bench_dir.h"
#include "tools/benchdir/bench_files.h"
#include "tools/benchdir/bench_json.h"

namespace benchdir {

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// An adapter's identity: no default can stand in for it.
const char* const IDENTITY[] = {"kind", "vendorId", "deviceId", "chip", "bus", "devFunc", "bar"};

// What a fresh bench with the default adapters writes.
ordered_json FreshBench() {
    Bench bench;
    sim::AddStandardPcDevices(bench.machine);
    for (const sim::AdapterSpec& setup : DefaultAdapters()) sim::AddAdapter(bench.machine, setup);
    return ordered_json::parse(BenchJsonText(bench));
}

// Adds to TARGET every member of DEFAULTS it lacks, through nested objects.
void FillMissing(ordered_json& target, const ordered_json& defaults) {
    for (auto member = defaults.begin(); member != defaults.end(); ++member) {
        if (!target.contains(member.key()))
            target[member.key()] = member.value();
        else if (target[member.key()].is_object() && member.value().is_object())
            FillMissing(target[member.key()], member.value());
    }
}

}  // namespace

std::string UpgradedBenchJson(const std::string& text, std::string& error) {
    ordered_json bench = ordered_json::parse(text, nullptr, false);
    if (bench.is_discarded() || !bench.is_object()) {
        error = "is not a JSON object";
        return "";
    }
    ordered_json fresh = FreshBench();
    ordered_json adapterDefaults = fresh["adapters"][0];
    for (const char* field : IDENTITY) adapterDefaults.erase(field);
    fresh.erase("adapters");  // which adapters a bench has is no default
    if (bench.contains("adapters") && bench["adapters"].is_array())
        for (ordered_json& adapter : bench["adapters"])
            if (adapter.is_object()) FillMissing(adapter, adapterDefaults);
    FillMissing(bench, fresh);
    return bench.dump(2) + "\n";
}

void UpgradeBench(const fs::path& dir) {
    try {
        BenchLock lock(dir);
        const fs::path file = dir / "bench.json";
        std::string error;
        const std::string upgraded = UpgradedBenchJson(ReadRegularFile(file, MAX_BENCH_JSON_BYTES), error);
        if (upgraded.empty()) BadBenchFile(file, error);
        const ParsedBench parsed = ParseBenchJson(upgraded, file);
        if (!parsed.bench) throw BenchFileError(parsed.error);
        // Each image must be there, whole; it is read by nobody here.
        for (size_t i = 0; i < parsed.bench->machine.adapters.size(); ++i)
            close(OpenRegularFile(ImagePath(dir, i), sim::FLASH_BYTES, false, "the flash image of an adapter in bench.json"));
        if (!ReplaceFile(file, BenchJsonText(*parsed.bench), error)) throw BenchFileError(error);
    } catch (const BenchFileError& e) {
        ExitBadBench(e.what());
    }
}

}  // namespace benchdir
