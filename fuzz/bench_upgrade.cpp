// The upgrade of an earlier version's bench.json over any text: it gives an
// upgraded text or a reason, never both and never neither; the upgraded text
// keeps every member of the old one as it was (it only adds); upgrading it
// again changes nothing; and a text the reader already takes upgrades to the
// same bench.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "fuzz/require.h"
#include "tools/benchdir/bench_json.h"
#include "tools/benchdir/bench_upgrade.h"

namespace {

using nlohmann::ordered_json;

// UPGRADED holds OLD: an equal value, or (objects) every member kept, or
// (arrays) as many elements, each kept.
bool Keeps(const ordered_json& old, const ordered_json& upgraded) {
    if (old.is_object() && upgraded.is_object()) {
        for (auto member = old.begin(); member != old.end(); ++member)
            if (!upgraded.contains(member.key()) || !Keeps(member.value(), upgraded[member.key()])) return false;
        return true;
    }
    if (old.is_array() && upgraded.is_array()) {
        if (old.size() != upgraded.size()) return false;
        for (size_t i = 0; i < old.size(); ++i)
            if (!Keeps(old[i], upgraded[i])) return false;
        return true;
    }
    return old == upgraded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::string upgraded = benchdir::UpgradedBenchJson(text, error);
    Require(upgraded.empty() != error.empty());
    if (upgraded.empty()) return 0;
    const ordered_json old = ordered_json::parse(text, nullptr, false), now = ordered_json::parse(upgraded);
    Require(!old.is_discarded() && Keeps(old, now));
    std::string again;
    Require(benchdir::UpgradedBenchJson(upgraded, again) == upgraded && again.empty());
    const benchdir::ParsedBench before = benchdir::ParseBenchJson(text);
    if (before.bench) {
        const benchdir::ParsedBench after = benchdir::ParseBenchJson(upgraded);
        Require(after.bench && benchdir::BenchJsonText(*after.bench) == benchdir::BenchJsonText(*before.bench));
    }
    return 0;
}
